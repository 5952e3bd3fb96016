#!/usr/bin/env bash
# The rules of the folders that their link order cannot hold:
# - the farm database layer shows nothing, so it names no widget, not even by a
#   declaration;
# - the main program reads controls, calls the database layer and shows its answers: it
#   opens no transaction, calls no row writer and walks no row cursor of its own, and
#   reads no record's key by casting the record;
# - no two files of the main program include each other, and a folder of the main
#   program includes no folder built after it;
# - the animal screens take no more from the reference folder than the editors and
#   combos they are still built on;
# - the main program types no change bit: a column's bit, and a details row's field, is
#   named after its column (db/rows/ColumnBits.h), so it cannot part from the column;
# - a layer of common/ keeps each subject in a sub-folder; its root holds only the
#   layer's own framework, the files named here (its README.md says what they are).
set -uo pipefail
source=$1
status=0

declare -A framework=(
  [core]="AppInfo AppMessage CommandLine EventLoopTurn PrivateHeap ProgressJob StartProgram StartupHeap"
  [db]="DbError DbTransaction FieldRefusal"
  [ui]="DialogLayout FocusShown KeyFilters OkCancelRow ProgressDlg RunModal TextFitting UiThread"
)
for layer in core db ui; do
  found=""
  for file in "$source/common/$layer"/*.h "$source/common/$layer"/*.cpp; do
    [[ -e $file ]] || continue
    name=$(basename "$file")
    if [[ " ${framework[$layer]} " != *" ${name%.*} "* ]]; then
      found+="common/$layer/$name"$'\n'
    fi
  done
  if [[ -n $found ]]; then
    echo "common/$layer holds a subject's file in its root (put it in the sub-folder of its subject):"
    printf '%s' "$found"
    status=1
  fi
done
if found=$(grep -rnw --include='*.h' --include='*.cpp' -e 'QWidget' -e 'QDialog' -e 'QtWidgets' "$source/common/db"); then
  echo "common/db names widgets (it answers its failures as results; the dialogs show them):"
  echo "$found"
  status=1
fi

writers=$(grep -oE '^int Write[A-Za-z]+\(' "$source/common/db/rows/RowAccess.h" | sed -E 's/^int (Write[A-Za-z]+)\(/\1/' | paste -sd'|')
row_access="\\bDbTransaction\\b|\\b(${writers}|WriteRow|WriteRowRecord|ForEachRow|fnODBCProcessRecord|fnODBCGetQuery|fnODBCStartQuery)\\("
found=$(cd "$source" && grep -rnE --include='*.h' --include='*.cpp' "$row_access" app)
if [[ -n $found ]]; then
  echo "app/ writes rows itself (a transaction, a row writer or a row cursor; move it into a save of common/db):"
  echo "$found"
  status=1
fi

change_bits='\|= *0x[0-9A-Fa-f]+|0x[0-9A-Fa-f]+ *\| *kChangedTimestamp|MarkChanged\([^)]*0x|MODIFIED *= *0x|Bits? *= *0x'
field_bits='case 0x[0-9A-Fa-f]+:|[Ff]ield *[!=<>]=? *0x|[Ff]ield *= *0x|[Pp]ending[A-Za-z]* *[&|]= *~?(uint32_t)?\(?0x'
field_bits+='|\b(always|when|orShown|optional|place|placeOrShown)\(0x'
found=$(cd "$source" && grep -rnE --include='*.h' --include='*.cpp' -e "$change_bits" -e "$field_bits" app)
if [[ -n $found ]]; then
  echo "app/ types change bits or field bits by hand (name the column: kAnimalBits.NAME, ColumnBit(table, u\"NAME\")):"
  echo "$found"
  status=1
fi

# Every quoted include of app/, as "including file<TAB>included file", both relative to app/.
app_includes() {
  (cd "$source/app" && grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*"' . |
    sed -E 's|^\./||; s|:#include "(.*)"$|\t\1|')
}

if found=$(app_includes | awk -F'\t' '{ edge[$1 "\t" $2] = 1 }
    END { for (e in edge) { split(e, p, "\t"); if (p[1] < p[2] && (p[2] "\t" p[1]) in edge) print p[1] " <-> " p[2] } }'); [ -n "$found" ]; then
  echo "app files that include each other (one of them should hold what both need, or take a declaration):"
  echo "$found"
  status=1
fi

folders=$(sed -n '/^set(ACRE_APP_FOLDERS /,/)/p' "$source/app/CMakeLists.txt" | tr -d '()' | sed 's/set//; s/ACRE_APP_FOLDERS//')
if found=$(app_includes | awk -F'\t' -v order="$folders" '
    BEGIN { n = split(order, names, /[ \t\n]+/); for (i = 1; i <= n; i++) if (names[i] != "") rank[names[i]] = i }
    { split($1, from, "/"); split($2, to, "/")
      if (from[1] != "main" && (from[1] in rank) && (to[1] in rank) && rank[to[1]] > rank[from[1]]) print $1 " -> " $2 }'); [ -n "$found" ]; then
  echo "app folders that include a folder built after them (pass a function, or move the code down):"
  echo "$found"
  status=1
fi

# The animal screens reach the species, breed, category, contact and list editors through
# the services the main program installs, and the combos and lists from common/ui.
if found=$(app_includes | awk -F'\t' '$1 ~ /^animals\// && $2 ~ /^reference\// { print $1 " -> " $2 }'); [ -n "$found" ]; then
  echo "app/animals includes from app/reference (move the shared code down, or pass a function):"
  echo "$found"
  status=1
fi

found=$(cd "$source" && grep -rnE --include='*.h' --include='*.cpp' 'reinterpret_cast<const (int32_t|RecordId) *\*>' app)
if [[ -n $found ]]; then
  echo "app/ reads a key by casting (read it at its key column: KeyOfRecord, db/records/RecordTables.h):"
  echo "$found"
  status=1
fi
exit $status
