#!/usr/bin/env bash
# The rules of the folders that their link order cannot hold: the farm database layer
# shows nothing, so it names no widget, not even by a declaration.
set -uo pipefail
source=$1
status=0
if found=$(grep -rnw --include='*.h' --include='*.cpp' -e 'QWidget' -e 'QDialog' -e 'QtWidgets' "$source/common/db"); then
  echo "common/db names widgets (it answers its failures as results; the dialogs show them):"
  echo "$found"
  status=1
fi
exit $status
