#!/usr/bin/env bash
# One commit, built in two checkouts at different paths, gives the same
# bytes: libCorvaneLibShared.so, libCorvaneC.so.1 and (where MinGW-w64 is
# installed) CorvaneC.dll with its debug files, PDB and import libraries.
# Only the library targets are built, without tests, so the step takes a
# few minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The files of this checkout (tracked, or new and not ignored), in two folders whose
# paths differ in length as well as in name.
for copy in a second-copy; do
  mkdir -p "$work/$copy/corvane"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$work/$copy/corvane"
done

build_linux() {
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_PROBE=OFF -DCORVANE_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$1/build" -j4 --target CorvaneLibShared CorvaneC >/dev/null
}
windows=no
if command -v x86_64-w64-mingw32-g++-win32 >/dev/null && command -v clang++ >/dev/null; then
  windows=yes
fi
build_windows() {
  cmake -S "$1" -B "$1/build-windows" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$1/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$1/build-windows" -j4 --target CorvaneC-shipped CorvaneC-msvc-import >/dev/null
}

files="build/src/libCorvaneLibShared.so build/capi/libCorvaneC.so.1"
for copy in a second-copy; do
  build_linux "$work/$copy/corvane"
  if [ $windows = yes ]; then build_windows "$work/$copy/corvane"; fi
done
if [ $windows = yes ]; then
  files="$files build-windows/bin/CorvaneC.dll build-windows/bin/CorvaneC.pdb
    build-windows/ship/CorvaneC.dll build-windows/ship/CorvaneC.dll.debug
    build-windows/bin/libCorvaneC.dll.a build-windows/bin/CorvaneC.lib"
else
  echo "SKIPPED: the DLL's comparison: MinGW-w64 is not installed"
fi
status=0
for file in $files; do
  a=$(readlink -f "$work/a/corvane/$file")
  b=$(readlink -f "$work/second-copy/corvane/$file")
  if cmp "$a" "$b"; then
    echo "same bytes: $file"
  else
    echo "DIFFERENT: $file from two checkouts of one commit"
    status=1
  fi
  # No path of either checkout may be left in it.
  if grep -qaF "$work" "$a"; then
    echo "$file names its checkout's path ($work/a/...)"
    status=1
  fi
done
# The ABI baseline is made from such a library: it names no absolute path.
if grep -q "path='/" abi/libCorvaneLibShared.abi; then
  echo "abi/libCorvaneLibShared.abi names absolute paths: run scripts/update-abi-baseline.sh"
  status=1
fi
exit $status
