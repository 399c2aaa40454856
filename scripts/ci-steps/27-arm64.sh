#!/usr/bin/env bash
# CI: the library for 64-bit Arm Linux (Steam's Arm machines, Arm laptops
# and handhelds). Debian's cross compiler and the arm64 multiarch packages
# are installed (the step adds the arm64 architecture to dpkg), the C++ and
# C libraries, the probe and the tests are cross-built with the preset
# aarch64-linux (cmake/toolchains/aarch64-linux-gnu.cmake), and the suite
# runs under qemu-user (CMAKE_CROSSCOMPILING_EMULATOR). Then:
#  - libCorvaneC.so.1 must be self-contained and need nothing newer than
#    glibc 2.17, the first glibc for 64-bit Arm (abi/check-glibc-baseline.py);
#  - the Linux SDK archive is made for aarch64 (scripts/make-linux-sdk.sh
#    --arch aarch64) and checked as a developer gets it
#    (scripts/check-linux-sdk.sh: its files, stripped, the debug link,
#    glibc 2.17, examples/c-host built with its CorvaneC.pc and run);
#  - the Debian packages are made for arm64 and hold aarch64 files;
#  - the probe runs under the emulator and tells the build machine's record.
# Needs root (or sudo) for dpkg and apt-get.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

packages=(g++-aarch64-linux-gnu qemu-user-static libc6:arm64 libstdc++6:arm64 libfmt-dev:arm64
          libgtest-dev:arm64 libgmock-dev:arm64 nlohmann-json3-dev help2man)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "--- Installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=900 update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y \
    --no-install-recommends "${missing[@]}"
fi

# Programs the tests start, in mount namespaces too, are aarch64 files:
# binfmt_misc hands them to the emulator. The F flag opens the emulator once,
# at registration, so that it works whatever a namespace mounts over /usr.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  echo "--- Registering qemu-aarch64 with binfmt_misc"
  mountpoint -q "$binfmt" || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  $sudo sh -c "cat /usr/lib/binfmt.d/qemu-aarch64.conf > $binfmt/register"
fi
grep -qx enabled "$binfmt/qemu-aarch64" || fail "binfmt_misc: qemu-aarch64 is not enabled"

build=build-aarch64
echo "--- Cross build (preset aarch64-linux)"
# Configured for /usr, as the packages are. GNUInstallDirs gives a cross
# build no multiarch directory of its own: Debian's is named here.
cmake --preset aarch64-linux -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib/aarch64-linux-gnu
cmake --build --preset aarch64-linux -j "$(nproc)"

file -L "$build/capi/libCorvaneC.so.1" | grep -q 'ARM aarch64' ||
  fail "libCorvaneC.so.1 is not an aarch64 library"

echo "--- The suite under qemu-user"
# Left out under emulation (they pass on x86-64):
#  - the dock watch's two tests of which thread reads: under qemu-user the
#    watch reads on a reader thread of its own where on a real kernel the
#    uevents wake the checking thread ("threads_of_an_open=1", "reads=0" at
#    the check);
#  - the read of a spawned program's /proc/PID/environ: qemu-user makes
#    posix_spawn's vfork a fork, so the spawn returns before the exec, and
#    the file may still hold the emulator's own environment.
not_emulated='^(watch\.DockWatch\.(AFloodOfOtherEventsReadsNothing|ReadsOnAfterAnEventUntilTheModesetIsSeen)|FileReader\.ReadsProcFileLargerThanItsFirstBufferCompletely)$'
echo "Not run under emulation: $not_emulated"
ctest --test-dir "$build" -j "$(nproc)" --timeout 120 --output-on-failure -E "$not_emulated"

echo "--- libCorvaneC.so.1: glibc versions it needs"
objdump -T "$build/capi/libCorvaneC.so.1" | grep -o 'GLIBC_[0-9.]*' | sort -Vu
python3 abi/check-glibc-baseline.py --self-contained "$build/capi/libCorvaneC.so.1"
python3 abi/check-glibc-baseline.py "$build/src/libCorvaneLibShared.so"

echo "--- The Linux SDK archive for aarch64"
sdk_archive=$(bash scripts/make-linux-sdk.sh --arch aarch64 "$build/sdk" | tail -1)
bash scripts/check-linux-sdk.sh "$sdk_archive"
ls -l "$sdk_archive"

echo "--- The probe under the emulator"
qemu-aarch64-static "$build/tools/probe/corvane-probe" --json \
  2>/dev/null | python3 -m json.tool >/dev/null || fail "corvane-probe --json under qemu"

echo "--- Debian packages for arm64"
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build/packages/"*.deb)
[ ${#debs[@]} -ge 4 ] || fail "expected four packages, found ${#debs[@]}"
for deb in "${debs[@]}"; do
  [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "$deb is not for arm64"
done
c_contents=$(dpkg-deb -c "$build/packages/libcorvane-c1_"*.deb)
grep -q '\./usr/lib/aarch64-linux-gnu/libCorvaneC\.so\.1' <<<"$c_contents" ||
  fail "libcorvane-c1 does not put libCorvaneC.so.1 in /usr/lib/aarch64-linux-gnu"
unpacked="$build/packages/unpacked"
rm -rf "$unpacked"
dpkg-deb -x "$build/packages/libcorvane-c1_"*.deb "$unpacked"
file -L "$unpacked/usr/lib/aarch64-linux-gnu/libCorvaneC.so.1" | grep -q 'ARM aarch64' ||
  fail "the packaged libCorvaneC.so.1 is not an aarch64 library"
lintian --fail-on error,warning --info "${debs[@]}" || fail "lintian reports errors or warnings"
ls -l "${debs[@]}"

echo "--- arm64 step: $(( $(date +%s) - start )) s"
