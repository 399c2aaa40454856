#!/usr/bin/env bash
# The Windows ZIP (corvane-c-<version>-windows-x64.zip) from the Windows build
# that scripts/test.sh made: its files, the export and import tables of the
# DLL it holds (stripped), checked again, its debug files (the PDB, which
# the DLL's CodeView record names and llvm-symbolizer reads, and the DWARF
# file, which its .gnu_debuglink names and addr2line reads) and the notices
# of the runtimes linked into the DLL.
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
THIRD-PARTY-NOTICES.txt
bin/CorvaneC.dll
include/CorvaneLib/corvane.h
lib/CorvaneC.def
lib/CorvaneC.lib
lib/libCorvaneC.dll.a
symbols/CorvaneC.dll.debug
symbols/CorvaneC.pdb"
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
python3 windows/tests/check_symbols.py x86_64-w64-mingw32 "$unpacked/bin/CorvaneC.dll" \
  "$unpacked/symbols/CorvaneC.dll.debug" "$unpacked/symbols/CorvaneC.pdb" \
  "$(command -v llvm-symbolizer || command -v llvm-symbolizer-14)"
# The mingw-w64 start-up code's licence asks for its notice in binary
# copies; libstdc++ and libgcc come under the GCC Runtime Library Exception.
# winpthreads is not linked in (windows/tests/check_dll.py): no notice of it.
notices="$unpacked/THIRD-PARTY-NOTICES.txt"
if grep -qF "winpthreads" "$notices"; then
  echo "THIRD-PARTY-NOTICES.txt names winpthreads, which the DLL does not hold"; exit 1
fi
for text in "Files: mingw-w64-crt/crt/*" "GCC RUNTIME LIBRARY EXCEPTION" \
  "Files: *" "GNU GENERAL PUBLIC LICENSE"; do
  grep -qF "$text" "$notices" || { echo "THIRD-PARTY-NOTICES.txt lacks: $text"; exit 1; }
done
echo "Windows ZIP: $zip"
