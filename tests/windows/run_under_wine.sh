#!/usr/bin/env bash
# Runs a Windows program of the Windows build under Wine, in a Wine prefix of its own, and stops
# that prefix's Wine server when the program ends, also when it fails or hangs:
#   run_under_wine.sh PREFIX SECONDS PROGRAM.exe [ARGUMENTS...]
# Console programs need no display: Wine runs without one.
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 PREFIX SECONDS PROGRAM.exe [ARGUMENTS...]" >&2
    exit 2
fi
prefix=$1 seconds=$2 program=$3
shift 3

wine_bin=/usr/lib/wine
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko: a test program needs neither, and Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

stop_wine() {
    "$wine_bin/wineserver" -k 2>/dev/null || true
    "$wine_bin/wineserver" -w 2>/dev/null || true
}
trap stop_wine EXIT

mkdir -p "$prefix"
if [ ! -f "$prefix/system.reg" ]; then
    timeout --kill-after=10 "$seconds" "$wine_bin/wine64" wineboot --init >/dev/null 2>&1
fi
timeout --kill-after=10 "$seconds" "$wine_bin/wine64" "$program" "$@"
