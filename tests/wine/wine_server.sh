#!/bin/sh
# One Wine server for the prefix while the tests that run programs under Wine
# run: ctest starts it before the first of them and ends it after the last.
#
#   wine_server.sh start|stop WINESERVER WINE PREFIX
#
# Without it every test's Wine may start or end the server, and the first
# program of a server's life starts Wine's system processes (services.exe and
# its kind), which keep that program's standard error open for as long as
# the server lives: a test that reads the program's output to its end then
# waits for the whole server, and programs start while the server and its
# system processes are still going down. Here the server stays up until the
# tests have ended, and its system processes start from a program of this
# script's own, with nothing of any test's open.
#
# A prefix that is not there (no Windows build) is left alone: the tests that
# need it skip.
set -u
what=$1 server=$2 wine=$3
WINEPREFIX=$4 WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
[ -f "$WINEPREFIX/system.reg" ] || exit 0

# Ends the prefix's server, if one runs, and waits until it has gone.
end_server() {
  "$server" -k < /dev/null > /dev/null 2>&1
  "$server" -w < /dev/null > /dev/null 2>&1
}

case $what in
start)
  # A server that already runs (an earlier run's) cannot be made to stay.
  # What the server and the system processes keep open is not ctest's.
  end_server
  "$server" -p < /dev/null > /dev/null 2>&1 || exit 1
  exec "$wine" cmd /c exit < /dev/null > /dev/null 2>&1
  ;;
stop)
  end_server
  ;;
*)
  echo "usage: wine_server.sh start|stop WINESERVER WINE PREFIX" >&2
  exit 2
  ;;
esac
