#!/usr/bin/env bash
# Starts a throw-away PostgreSQL server on a free loopback port for the database
# library's tests and writes an odbc.ini with the data source "AcreTest" into the
# fixture folder ($1). When the server cannot start, the reason goes into
# $1/unavailable and the tests that need it skip; this script itself always succeeds.
set -u
fixture=${1:?fixture folder}
# A run that was cut short before its stop step left its server running: stop it first.
bash "$(dirname "$0")/pg-stop.sh" "$fixture"
rm -rf "$fixture"
mkdir -p "$fixture"
fail() { echo "$*" > "$fixture/unavailable"; echo "pg-start: $*"; exit 0; }

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$pgbin" ] && [ -x "$pgbin/initdb" ] || fail "PostgreSQL server programs are not installed"
odbcinst -q -d -n "PostgreSQL Unicode" >/dev/null 2>&1 || fail "the PostgreSQL Unicode ODBC driver is not registered"

# The server refuses to run as root: run it as the postgres user then.
data=$(mktemp -d /tmp/acre-pg.XXXXXX) || fail "cannot make a temporary folder"
as_server() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || fail "running as root and there is no postgres user"
  chown postgres "$data"
  as_server() { runuser -u postgres -- "$@"; }
fi
echo "$data" > "$fixture/server-folder"
as_server "$pgbin/initdb" -D "$data/data" -A trust -U acre >"$data/initdb.log" 2>&1 ||
  fail "initdb failed: $(tail -n 3 "$data/initdb.log")"
# The server takes no port of the system's choosing: it is given one found free, which
# another program may take before the server binds it. A start refused for that is tried
# again on another port.
for attempt in 1 2 3 4 5; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') ||
    fail "no free loopback port"
  rm -f "$data/server.log"
  as_server "$pgbin/pg_ctl" -D "$data/data" -o "-p $port -k $data -c listen_addresses=127.0.0.1" \
    -l "$data/server.log" -w -t 30 start >/dev/null 2>&1 && break
  grep -q "Address already in use" "$data/server.log" 2>/dev/null && [ "$attempt" -lt 5 ] ||
    fail "the server did not start: $(tail -n 3 "$data/server.log")"
done
as_server "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U acre farm >/dev/null 2>&1 || fail "createdb failed"
as_server "$pgbin/psql" -h 127.0.0.1 -p "$port" -U acre -d farm -q -c "CREATE SCHEMA dbo" >/dev/null 2>&1 ||
  fail "cannot create the schema dbo"

cat > "$fixture/odbc.ini" <<INI
[AcreTest]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=farm
Username=acre
INI
echo "pg-start: PostgreSQL on 127.0.0.1:$port, data in $data"
