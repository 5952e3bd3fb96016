#!/usr/bin/env bash
# Stops the test server that pg-start.sh started and removes its files.
set -u
fixture=${1:?fixture folder}
[ -f "$fixture/server-folder" ] || exit 0
data=$(cat "$fixture/server-folder")
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -d "$data/data" ] && [ -n "$pgbin" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$pgbin/pg_ctl" -D "$data/data" -m fast -w stop >/dev/null 2>&1
  else
    "$pgbin/pg_ctl" -D "$data/data" -m fast -w stop >/dev/null 2>&1
  fi
fi
case "$data" in /tmp/acre-pg.*) rm -rf "$data" ;; esac
rm -f "$fixture/odbc.ini" "$fixture/server-folder"
exit 0
