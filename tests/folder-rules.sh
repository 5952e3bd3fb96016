#!/usr/bin/env bash
# The rules of the folders that their link order cannot hold:
# - the farm database layer shows nothing, so it names no widget, not even by a
#   declaration;
# - the main program reads controls, calls the database layer and shows its answers: it
#   opens no transaction, calls no row writer and walks no row cursor of its own.
set -uo pipefail
source=$1
status=0
if found=$(grep -rnw --include='*.h' --include='*.cpp' -e 'QWidget' -e 'QDialog' -e 'QtWidgets' "$source/common/db"); then
  echo "common/db names widgets (it answers its failures as results; the dialogs show them):"
  echo "$found"
  status=1
fi

# Files of app/ that still write rows or walk cursors themselves, until their saves move
# into common/db. DELETE each entry when its file is moved; the check then holds it.
# (1) Moved on branch issue-51s: delete these lines when that branch is merged.
pending_51s=(
  'app/breeding/*'
  'app/animals/*'
  'app/clipboards/ACFMAnimalsClipboard*'
)
# (2) Not moved yet: list fills and the ready-made data steps that still walk their own
# cursor or write their own rows.
pending=(
  'app/clipboards/ACFMBreedingClipboard.cpp'
  'app/details/ACFMDetails1.cpp'
  'app/details/ACFMDetails2.cpp'
  'app/details/ACFMDetails2Breeding.cpp'
  'app/details/ACFMDetails2Event.cpp'
  'app/details/ACFMUsage.cpp'
  'app/media/ACFMEditMedia.cpp'
  'app/queries/QueryResults.cpp'
  'app/wizard/WizardApplySpecies.cpp'
)

writers=$(grep -oE '^int Write[A-Za-z]+\(' "$source/common/db/RowAccess.h" | sed -E 's/^int (Write[A-Za-z]+)\(/\1/' | paste -sd'|')
row_access="\\bDbTransaction\\b|\\b(${writers}|WriteRow|WriteRowRecord|ForEachRow|fnODBCProcessRecord|fnODBCGetQuery|fnODBCStartQuery)\\("
found=""
while IFS= read -r hit; do
  file=${hit%%:*}
  file=${file#"$source/"}
  allowed=0
  for pattern in "${pending_51s[@]}" "${pending[@]}"; do
    # shellcheck disable=SC2053
    [[ $file == $pattern ]] && allowed=1 && break
  done
  [[ $allowed == 0 ]] && found+="${hit#"$source/"}"$'\n'
done < <(grep -rnE --include='*.h' --include='*.cpp' "$row_access" "$source/app")
if [[ -n $found ]]; then
  echo "app/ writes rows itself (a transaction, a row writer or a row cursor; move it into a save of common/db):"
  printf '%s' "$found"
  status=1
fi
exit $status
