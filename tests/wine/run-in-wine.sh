#!/bin/sh
# run-in-wine.sh WINE WINESERVER PREFIX TMPDIR [--stdout FILE] PROGRAM.exe [ARGUMENT...]
#
# Runs a Windows program under Wine, headless, with a wineserver of its own:
# started here, inside the caller's mount namespace, so that the files it
# opens for the program (open() happens in the server) are the ones mounted
# there. The server is ended before this script exits. Exits with the
# program's status. With --stdout, the program's standard output is FILE,
# whose bytes are then written to this script's.
wine=$1
wineserver=$2
export WINEPREFIX="$3"
export TMPDIR="$4"
shift 4
out=
if [ "$1" = --stdout ]; then
  out=$2
  shift 2
fi
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
if [ -n "$out" ]; then
  "$wine" "$@" >"$out"
  status=$?
  cat "$out"
else
  "$wine" "$@"
  status=$?
fi
"$wineserver" -k 2>/dev/null
exit $status
