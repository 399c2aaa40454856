#!/usr/bin/env bash
# Opens per call on the made-up docked Steam Deck OLED (the fixtures of
# tests/e2e/Machines.h's DOCKED_DECK at the real paths, in a private mount
# namespace): the C host runs each query named once, under
# `strace -f -e trace=open,openat,openat2`, natively and, with a Windows build,
# through CorvaneC.dll under wine64 (the opens then happen in the
# wineserver, which strace follows too). Prints, per query, the opens of the
# machine's files and how many distinct paths they were. Needs root.
#
#     scripts/opens-per-call.sh [LINUX_BUILD [WINDOWS_BUILD]] [QUERY...]
#
# LINUX_BUILD defaults to build/, WINDOWS_BUILD to build-windows/ (skipped
# when it has no bin/corvane-c-host.exe); the queries default to criteria
# (cv_get_dock_signals), hardware (cv_get_hardware) and report
# (cv_machine_report). CORVANE_OPENS_LIST=1 also lists each path and its count.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}
windows_build=${2:-build-windows}
shift $(($# < 2 ? $# : 2)) || true
queries=("$@")
case $linux_build in /*) ;; *) linux_build=$PWD/$linux_build ;; esac
case $windows_build in /*) ;; *) windows_build=$PWD/$windows_build ;; esac
[ ${#queries[@]} -gt 0 ] || queries=(criteria hardware report)

fixtures=$PWD/tests/fixtures
work=$(mktemp -d /tmp/corvane-opens-XXXXXX)
trap '[ -n "${CORVANE_OPENS_KEEP:-}" ] || rm -rf "$work"' EXIT
power=$work/power_supply
mkdir -p "$power/BAT1" "$power/ACAD"
printf 'Battery\n' >"$power/BAT1/type"
printf 'Charging\n' >"$power/BAT1/status"
printf '80\n' >"$power/BAT1/capacity"
printf 'Mains\n' >"$power/ACAD/type"
printf '1\n' >"$power/ACAD/online"

# The machine's files, as a query reads them; the rest (the loader's, Wine's
# own) are not counted.
machine_files='(proc/cpuinfo|proc/bus/input/devices|os-release|sys/class/|run/host)'

# In the namespace: the fixtures mounted, then "$@" under strace into $work/trace.
run_on_deck() {
  unshare --mount --propagation private bash -c '
    set -e
    f=$1 power=$2 trace=$3; shift 3
    mount --bind "$f/cpuinfo/steam-deck-oled-apu-0932.cpuinfo" /proc/cpuinfo
    mount --bind "$f/input/steam-deck-docked-usb-kb-mouse-pad.devices" /proc/bus/input/devices
    mount --bind "$f/os-release/steamos-3.7.16.os-release" /etc/os-release
    mount -t tmpfs corvane-class /sys/class
    mkdir -p /sys/class/power_supply /sys/class/drm /sys/class/dmi/id
    mount --bind "$power" /sys/class/power_supply
    mount --bind "$f/drm/steam-deck-docked-dp-mst" /sys/class/drm
    mount --bind "$f/dmi/steam-deck-oled" /sys/class/dmi/id
    if [ -d /run/host ]; then mount -t tmpfs corvane-host /run/host; fi
    strace -f -qq -s 64 -e trace=open,openat,openat2,write -e signal=none -o "$trace" "$@" \
      >/dev/null 2>&1
  ' corvane-opens "$fixtures" "$power" "$work/trace" "$@"
}

# The opens of each machine file's path in $work/trace, one "COUNT PATH" a line.
opens_by_path() {
  awk -v files="$machine_files" '
    /open(at2?)?\(/ {
      pid = $1
      match($0, /"[^"]*"/); path = substr($0, RSTART + 1, RLENGTH - 2)
      # A path relative to a directory opened before is below it.
      if (match($0, /openat2?\([0-9]+,/)) {
        fd = substr($0, RSTART, RLENGTH); gsub(/[^0-9]/, "", fd)
        if ((pid, fd) in dir) path = dir[pid, fd] "/" path
      }
      sub(/^.*unix/, "", path)
      if (substr(path, 1, 1) != "/") path = "/" path
      if (match($0, /= [0-9]+$/)) dir[pid, substr($0, RSTART + 2)] = path
      if (path ~ files) seen[path]++
    }
    END { for (p in seen) print seen[p], p }' "$work/trace"
}

# The opens of one query: those of the host running it beyond those of the
# host running "version" (initialisation, and under Wine, Wine's own), and
# the distinct paths among them.
measure() {
  local label=$1; shift
  "$@" version
  opens_by_path >"$work/base"
  for query in "${queries[@]}"; do
    "$@" "$query"
    opens_by_path >"$work/query"
    # The host asks cv_machine_report twice: for its size, then the report.
    local calls=1
    [ "$query" != report ] || calls=2
    awk -v query="$query" -v calls="$calls" '
      FILENAME == ARGV[1] { base[$2] = $1; next }
      { extra = ($1 - base[$2]) / calls
        if (extra > 0) { opens += extra; distinct++; seen[$2] = extra } }
      END {
        printf "  %-10s opens %4d  distinct %3d\n", query, opens, distinct
        if (ENVIRON["CORVANE_OPENS_LIST"] == "1") for (p in seen) printf "    %3d %s\n", seen[p], p
      }' "$work/base" "$work/query"
  done
}

native_host() { run_on_deck "$linux_build/tests/capi/corvane-c-host" "$@"; }
echo "natively ($linux_build):"
measure native native_host

host_exe=$windows_build/bin/corvane-c-host.exe
[ -f "$host_exe" ] || exit 0
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
prefix=${CORVANE_OPENS_PREFIX:-$work/prefix}
if [ ! -f "$prefix/system.reg" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all WINEPREFIX="$prefix" "$wine" wineboot -i \
    >/dev/null 2>&1
  WINEPREFIX="$prefix" "$wineserver" -w
fi
# The DLL is beside the host, as the Windows build puts it.
wine_host() {
  run_on_deck sh tests/wine/run-in-wine.sh "$wine" "$wineserver" "$prefix" "$work" "$host_exe" "$@"
}
echo "under Wine ($windows_build, through CorvaneC.dll):"
measure wine wine_host
