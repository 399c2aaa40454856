#!/usr/bin/env bash
# The Wine benchmark: each query of CorvaneC.dll beside the bare Win32 reads
# of the same files, under wine64 on the made-up docked Steam Deck, in one
# interleaved run (CORVANE_WINE_BENCH_ROUNDS rounds, 300 by default). Needs
# the Linux build (build/) and the Windows build (build-windows/), and root
# for the mount namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
CORVANE_WINE_BENCH_ROUNDS=${CORVANE_WINE_BENCH_ROUNDS:-300} CORVANE_WINE=$wine \
  CORVANE_WINESERVER=$wineserver CORVANE_WINDOWS_BUILD=$PWD/build-windows WINEDEBUG=-all \
  build/tests/wine/corvane-wine-tests --gtest_filter='WineBenchmark.*' "$@"
