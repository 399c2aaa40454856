#!/usr/bin/env bash
# The whole test suite of the plain build once more on each of four made-up
# machines: a docked Steam Deck, a two-socket server, a desktop and the same
# desktop inside a container that shows its host's os-release. Each run
# is in a private mount namespace whose /proc/cpuinfo, /etc/os-release,
# /sys/class (power supplies, display connectors, firmware identity) and
# /proc/bus/input/devices are fixture files, so that no test can lean on the
# machine it happens to run on. Needs root (CI runs as root); skips elsewhere.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
fixtures="$root/tests/fixtures"

if ! unshare -m true 2>/dev/null; then
  echo "skipped: needs root for a private mount namespace"
  exit 0
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# machine NAME CPUINFO OS_RELEASE DRM DMI INPUT, then the power supply files
# as PATH=CONTENT pairs.
machine() {
  local name="$1" cpuinfo="$2" os_release="$3" drm="$4" dmi="$5" input="$6"
  shift 6
  local dir="$work/$name"
  mkdir -p "$dir/power_supply" "$dir/drm"
  local entry
  for entry in "$@"; do
    mkdir -p "$(dirname "$dir/power_supply/${entry%%=*}")"
    printf '%s\n' "${entry#*=}" >"$dir/power_supply/${entry%%=*}"
  done
  [ -n "$drm" ] && cp -r "$fixtures/drm/$drm/." "$dir/drm/"
  if [ -n "$input" ]; then cp "$fixtures/input/$input" "$dir/input"; else : >"$dir/input"; fi

  echo "--- the test suite on a made-up $name"
  unshare -m bash -euc '
    mount --make-rprivate /
    mount --bind "$2" /proc/cpuinfo
    mount --bind "$3" /etc/os-release
    mount --bind "$5/input" /proc/bus/input/devices
    mount -t tmpfs -o mode=0755 tmpfs /sys/class
    mkdir -p /sys/class/power_supply /sys/class/drm /sys/class/dmi/id
    mount --bind "$5/power_supply" /sys/class/power_supply
    mount --bind "$5/drm" /sys/class/drm
    mount --bind "$4" /sys/class/dmi/id
    # In a container the host shows its os-release at /run/host; elsewhere
    # there is no host view, whatever the machine running this has there.
    if [ -n "$6" ]; then
      mount -t tmpfs -o mode=0755 tmpfs /run
      mkdir /run/host
      cp "$6" /run/host/os-release
    elif [ -d /run/host ]; then
      mount -t tmpfs -o mode=0755 tmpfs /run/host
    fi
    ctest --test-dir build --output-on-failure -j"$1" ${CTEST_ARGS:-}
  ' _ "$(nproc)" "$fixtures/cpuinfo/$cpuinfo" "$fixtures/os-release/$os_release" \
    "$fixtures/dmi/$dmi" "$dir" "${HOST_OS_RELEASE:+$fixtures/os-release/$HOST_OS_RELEASE}" >"$dir.log" 2>&1 || {
    grep -v -E '^ +[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$dir.log" | tail -n 150
    return 1
  }
  tail -n 3 "$dir.log"
}

machine docked-steam-deck steam-deck-oled-apu-0932.cpuinfo steamos-3.7.16.os-release \
  steam-deck-docked-dp-mst steam-deck-oled steam-deck-docked-usb-kb-mouse-pad.devices \
  BAT1/type=Battery BAT1/status=Charging BAT1/capacity=80 ACAD/type=Mains ACAD/online=1
machine two-socket-server intel-xeon-gold-6230-2socket-80t.cpuinfo debian-13.os-release \
  "" desktop-asus-board ""
machine desktop amd-ryzen7-2700x-desktop-16t.cpuinfo debian-13.os-release \
  desktop desktop-asus-board desktop-usb-kb-mouse-pads.devices
# Steam's runtime container on a desktop: the container's os-release in /etc,
# the host's at /run/host/os-release.
HOST_OS_RELEASE=debian-13.os-release \
machine desktop-in-a-container amd-ryzen7-2700x-desktop-16t.cpuinfo steamrt-3-sniper.os-release \
  desktop desktop-asus-board desktop-usb-kb-mouse-pads.devices
