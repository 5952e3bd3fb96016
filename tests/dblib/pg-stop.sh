#!/usr/bin/env bash
# Stops the test server that pg-start.sh started and removes its files.
set -u
fixture=${1:?fixture folder}
[ -f "$fixture/server-folder" ] || exit 0
data=$(cat "$fixture/server-folder")
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
as_server() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then as_server() { runuser -u postgres -- "$@"; }; fi
# Within the fixture's time limit: a server that does not finish its fast shutdown in
# time is stopped at once, so that none is left behind.
stop() { as_server "$pgbin/pg_ctl" -D "$data/data" -w -t 25 -m "$1" stop >/dev/null 2>&1; }
if [ -d "$data/data" ] && [ -n "$pgbin" ]; then
  stop fast || stop immediate
fi
case "$data" in /tmp/acre-pg.*) rm -rf "$data" ;; esac
rm -f "$fixture/odbc.ini" "$fixture/server-folder"
exit 0
