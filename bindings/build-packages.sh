#!/usr/bin/env bash
# Every binding's package, with the library inside, into OUTPUT_DIR (default build-packages/):
#   corvane-c-<version>-linux-x86_64.tar.gz        the Linux SDK (scripts/make-linux-sdk.sh)
#   corvane-<version>-py3-none-manylinux2014_x86_64.whl   Python, with libCorvaneC.so.1
#   corvane-<version>-py3-none-win_amd64.whl       Python, with CorvaneC.dll (*)
#   corvane-<version>.tgz                          Node: prebuilds/linux-x64, prebuilds/win32-x64 (*)
#   Corvane.<version>.nupkg, com.corvane.corvanelib-<version>.tgz (Unity),
#   corvane-godot-<version>.zip                    C# (bindings/csharp/packaging/pack.py; needs mcs)
# (*) with the Windows DLL: CORVANE_WINDOWS_DLL, else build-windows/ship/CorvaneC.dll when the
# Windows build (scripts/test.sh, MinGW-w64) made it; without it those hold Linux's alone.
# The Rust crate is built from source (bindings/rust) against the SDK's CorvaneC.pc.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$(mkdir -p "${1:-build-packages}" && cd "${1:-build-packages}" && pwd)"
sdk="$(bash scripts/make-linux-sdk.sh "$out/sdk" | tail -1)"
cp "$sdk" "$out/"
name="$(basename "$sdk" .tar.gz)"
version="${name#corvane-c-}"
version="${version%-linux-x86_64}"
linux_library="$out/sdk/$name/lib/libCorvaneC.so.1"
windows_dll="${CORVANE_WINDOWS_DLL:-$root/build-windows/ship/CorvaneC.dll}"
if [ ! -f "$windows_dll" ]; then
  echo "no Windows DLL ($windows_dll): the packages hold the Linux library alone"
  windows_dll=""
fi
stage="$out/stage"
rm -rf "$stage"
mkdir -p "$stage"

# Python: one wheel per platform, the library in the package's folder.
python_wheel() {
  local folder="$stage/python-$1"
  mkdir -p "$folder/corvane"
  cp bindings/python/pyproject.toml bindings/python/_build_backend.py bindings/python/README.md "$folder/"
  cp bindings/python/corvane/*.py bindings/python/corvane/py.typed "$folder/corvane/"
  cp "$2" "$folder/corvane/$3"
  (cd "$folder" && python3 -c 'import os, sys, _build_backend; print(os.path.join(sys.argv[1], _build_backend.build_wheel(sys.argv[1])))' "$out")
}
python_wheel linux "$linux_library" libCorvaneC.so.1
[ -n "$windows_dll" ] && python_wheel windows "$windows_dll" CorvaneC.dll

# Node: the package with its prebuilds/ folder.
if command -v npm >/dev/null; then
  mkdir -p "$stage/node/prebuilds/linux-x64"
  cp bindings/node/index.js bindings/node/index.d.ts bindings/node/package.json \
    bindings/node/package-lock.json bindings/node/README.md "$stage/node/"
  cp "$linux_library" "$stage/node/prebuilds/linux-x64/"
  if [ -n "$windows_dll" ]; then
    mkdir -p "$stage/node/prebuilds/win32-x64"
    cp "$windows_dll" "$stage/node/prebuilds/win32-x64/CorvaneC.dll"
  fi
  (cd "$stage/node" && npm pack --silent --pack-destination "$out" >/dev/null)
  echo "$out/corvane-$version.tgz"
else
  echo "skipped: the Node package (no npm)"
fi

# C#: the assembly for NuGet, the source for Unity and Godot.
if command -v mcs >/dev/null; then
  mcs -nologo -target:library -unsafe -optimize -warnaserror -out:"$stage/Corvane.dll" bindings/csharp/Corvane.cs
  python3 bindings/csharp/packaging/pack.py "$out" "$version" "$stage/Corvane.dll" "$linux_library" \
    ${windows_dll:+"$windows_dll"}
else
  echo "skipped: the C# packages (no mcs)"
fi
