#!/usr/bin/env bash
# The Windows ZIP (corvane-c-<version>-windows-x64.zip) from the Windows build
# that scripts/test.sh made: its files, and the export and import tables of
# the DLL it holds (stripped), checked again.
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v x86_64-w64-mingw32-objdump >/dev/null || [ ! -f build-windows/bin/CorvaneC.dll ]; then
  echo "SKIPPED: the Windows ZIP: no Windows build (MinGW-w64 missing)"
  exit 0
fi
(cd build-windows && cpack)
zip=$(ls build-windows/packages/corvane-c-*-windows-x64.zip)
listing=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' "$zip")
expected="LICENSE
README.txt
bin/CorvaneC.dll
include/CorvaneLib/corvane.h
lib/CorvaneC.def
lib/CorvaneC.lib
lib/libCorvaneC.dll.a"
if [ "$listing" != "$expected" ]; then
  echo "The ZIP holds:"; echo "$listing"; echo "expected:"; echo "$expected"
  exit 1
fi
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$unpacked"
version=$(basename "$zip" | sed 's/^corvane-c-\(.*\)-windows-x64\.zip$/\1/')
python3 windows/tests/check_dll.py x86_64-w64-mingw32-objdump "$unpacked/bin/CorvaneC.dll" \
  include/CorvaneLib/corvane.h "$version"
echo "Windows ZIP: $zip"
