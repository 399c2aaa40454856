#!/usr/bin/env bash
# The Linux SDK archive beside the Windows ZIP: corvane-c-<version>-linux-<arch>.tar.gz with
#   lib/libCorvaneC.so.1          the library, stripped: the one file a game ships
#   lib/libCorvaneC.so            a link to it, for -lCorvaneC
#   lib/pkgconfig/CorvaneC.pc     for pkg-config (and the Rust crate's build script)
#   include/CorvaneLib/corvane.h  the C interface
#   symbols/libCorvaneC.so.1.debug  its debug information (the library's .gnu_debuglink names it)
#   LICENSE, THIRD-PARTY-NOTICES.txt (the static libstdc++'s notice), README.txt
# Usage: scripts/make-linux-sdk.sh [--arch x86_64|aarch64] [OUTPUT_DIR]   (default x86_64 and
# build-sdk/). The Release build is made in OUTPUT_DIR/build (x86_64) or OUTPUT_DIR/build-aarch64
# (cross-built with cmake/toolchains/aarch64-linux-gnu.cmake), optimised as Release with its debug
# information kept for symbols/. Prints the archive's path last; the unpacked tree is left in
# OUTPUT_DIR too.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
arch=x86_64
if [ "${1:-}" = --arch ]; then
  arch="${2:-}"
  shift 2 || true
fi
case "$arch" in
  x86_64)
    build_name=build
    configure=()
    tools=""
    arch_title="x86-64"
    ;;
  aarch64)
    # The cross toolchain's binutils: the build machine's objcopy may not know aarch64 files.
    build_name=build-aarch64
    configure=(--toolchain "$root/cmake/toolchains/aarch64-linux-gnu.cmake")
    tools="aarch64-linux-gnu-"
    arch_title="64-bit Arm"
    ;;
  *)
    echo "make-linux-sdk.sh: --arch x86_64 or --arch aarch64, not '$arch'" >&2
    exit 2
    ;;
esac
out="$(mkdir -p "${1:-build-sdk}" && cd "${1:-build-sdk}" && pwd)"
build="$out/$build_name"

cmake -S "$root" -B "$build" -G Ninja "${configure[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_PROBE=OFF -DCORVANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target CorvaneC -j4 >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="corvane-c-$version-linux-$arch"
tree="$out/$name"
rm -rf "$tree"
mkdir -p "$tree/lib/pkgconfig" "$tree/include/CorvaneLib" "$tree/symbols"

# The debug information apart, the library stripped of it and of its local symbols, and linked to
# it by name, as the Windows DLL is.
library="$build/capi/libCorvaneC.so.1.0.0"
"${tools}objcopy" --only-keep-debug "$library" "$tree/symbols/libCorvaneC.so.1.debug"
"${tools}objcopy" --strip-debug --strip-unneeded "$library" "$tree/lib/libCorvaneC.so.1"
(cd "$tree/symbols" && "${tools}objcopy" --add-gnu-debuglink=libCorvaneC.so.1.debug "$tree/lib/libCorvaneC.so.1")
chmod 0755 "$tree/lib/libCorvaneC.so.1"
chmod 0644 "$tree/symbols/libCorvaneC.so.1.debug"
ln -s libCorvaneC.so.1 "$tree/lib/libCorvaneC.so"
cp include/CorvaneLib/corvane.h "$tree/include/CorvaneLib/"
cp LICENSE "$tree/LICENSE"

# Paths relative to the .pc file: the archive works wherever it is unpacked.
cat >"$tree/lib/pkgconfig/CorvaneC.pc" <<PC
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: CorvaneC
Description: C interface of CorvaneLib (#include <CorvaneLib/corvane.h>)
Version: $version
Libs: -L\${libdir} -lCorvaneC
Cflags: -I\${includedir}
PC

# The notice of the runtime linked in: the cross compiler's own libstdc++ package for aarch64.
gcc_major=$("${tools}gcc" -dumpversion | cut -d. -f1)
stdcxx_package="libstdc++-$gcc_major-dev"
[ "$arch" = aarch64 ] && stdcxx_package="libstdc++-$gcc_major-dev-arm64-cross"
python3 cmake/third_party_notices.py linux "$tree/THIRD-PARTY-NOTICES.txt" \
  "/usr/share/doc/$stdcxx_package/copyright"
# The archive goes where no Debian copy of the GPL is: its text follows.
{
  printf '\n\nThe GNU General Public License, version 3\n\n'
  cat /usr/share/common-licenses/GPL-3
} >>"$tree/THIRD-PARTY-NOTICES.txt"

title="CorvaneC $version for Linux ($arch_title)"
# The one file a game ships, and where (Unity's x86-64 plugin folder for x86-64 games).
if [ "$arch" = aarch64 ]; then
  shipped="lib/libCorvaneC.so.1   the library: one file to ship beside the arm64
                       game (as libCorvaneC.so for a C# game). Its"
else
  shipped="lib/libCorvaneC.so.1   the library: one file to ship beside the game (Unity:
                       Assets/Plugins/x86_64/libCorvaneC.so, renamed). Its"
fi
cat >"$tree/README.txt" <<TXT
$title
$(printf '=%.0s' $(seq 1 ${#title}))

$shipped
                       C++ runtime is inside; it needs glibc 2.17 or later
                       and libgcc_s, nothing else.
lib/libCorvaneC.so     a link to it, for linking with -lCorvaneC.
lib/pkgconfig/CorvaneC.pc
                       PKG_CONFIG_PATH=<here>/lib/pkgconfig pkg-config
                       --cflags --libs CorvaneC (the Rust crate's build
                       script reads it too).
include/CorvaneLib/corvane.h
                       the C interface, the same header as on Windows.
symbols/libCorvaneC.so.1.debug
                       the library's debug information, for crash reports
                       and debuggers: not for players. The library names it
                       in its .gnu_debuglink section.
LICENSE                CorvaneLib's licence (MIT).
THIRD-PARTY-NOTICES.txt
                       the licence of the C++ runtime linked into the
                       library (libstdc++, GCC Runtime Library Exception):
                       ship it with the game.
TXT

# Reproducible: sorted names, one owner, the time of the last commit.
stamp=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)
archive="$out/$name.tar.gz"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -C "$out" -cf - "$name" |
  gzip -n -9 >"$archive"
echo "$archive"
