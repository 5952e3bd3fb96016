#!/usr/bin/env bash
# The folders' check against a copy of the layers with one file added: a subject's file
# in a layer's root is refused and named, one in a sub-folder (old or new) is not.
set -uo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rules="$source/tests/folder-rules.sh"

# added file | expected status of the check
cases=(
  "|0"
  "common/db/HerdExport.h|1"
  "common/core/MilkPrices.cpp|1"
  "common/ui/MilkPricesDlg.h|1"
  "common/db/reports/HerdReport.h|0"
  "common/core/weather/Forecast.cpp|0"
  "common/ui/NOTES.txt|0"
)
failures=0
for entry in "${cases[@]}"; do
  added=${entry%|*}
  expected=${entry##*|}
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree"
  cp -r "$source/common" "$source/app" "$tree/"
  if [[ -n $added ]]; then
    mkdir -p "$tree/$(dirname "$added")"
    echo "#pragma once" > "$tree/$added"
  fi
  output=$(bash "$rules" "$tree" 2>&1)
  status=$?
  if [[ $status -ne $expected ]]; then
    echo "added '${added:-nothing}': the check answered $status, expected $expected"
    echo "$output"
    failures=1
  elif [[ $expected -ne 0 && $output != *"$added"* ]]; then
    echo "added '$added': the check refused it without naming it:"
    echo "$output"
    failures=1
  fi
done
exit $failures
