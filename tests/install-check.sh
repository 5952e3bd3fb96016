#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the installed programs start
# there on their own: every shared library and module found, the data files beside them.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/bin
status=0
for file in "$bin"/Acrefield "$bin"/AFReminders "$bin"/AFInstall "$bin"/*.so; do
  if ldd "$file" | grep -q "not found"; then
    echo "$file: missing libraries:"; ldd "$file" | grep "not found"; status=1
  fi
  # The ODBC driver manager is loaded when the first ODBC connection is made, not at start.
  if ldd "$file" | grep -qE "libodbc|libltdl"; then
    echo "$file: needs the ODBC driver manager to start:"; ldd "$file" | grep -E "libodbc|libltdl"; status=1
  fi
done
for program in Acrefield AFReminders AFInstall; do
  if ! QT_QPA_PLATFORM=offscreen "$bin/$program" --version >/dev/null; then
    echo "$program does not start from $bin"; status=1
  fi
done
for data in "$(dirname "$0")"/../data/*.INI; do
  [ -f "$bin/$(basename "$data")" ] || { echo "$(basename "$data") is not installed"; status=1; }
done
[ -f "$bin/libAcrefieldPlayer.so" ] || { echo "the media player's module is not installed"; status=1; }
exit $status
