#!/usr/bin/env bash
# The bindings as a game's project takes them, each with its first example
# (bindings/<lang>/examples): pip install bindings/python into a venv, a crate
# depending on bindings/rust built with cargo (also with Debian's rustc 1.63
# where it is installed beside a newer toolchain), npm install bindings/node
# into an application, and mcs of a program with bindings/csharp/Corvane.cs;
# each then runs against the library built in build/. Then the packages with
# the library inside (bindings/build-packages.sh: the Linux SDK archive, the
# manylinux2014 wheel, the Node package with prebuilds/, the NuGet, Unity and
# Godot packages), each installed into a fresh project offline and its first
# example run with no library path set; the Rust crate against the SDK's
# CorvaneC.pc, and its build script's message where there is no library. A
# binding whose toolchain is missing is skipped with a line saying so.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target CorvaneC
lib_dir="$root/build/capi"
[ -e "$lib_dir/libCorvaneC.so.1" ] || { echo "no $lib_dir/libCorvaneC.so.1" >&2; exit 1; }
export LD_LIBRARY_PATH="$lib_dir"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs an example; its last line is the OS release's pretty name, as the C
# interface gives it.
expect_os() {
  local name="$1"
  shift
  local out
  out="$("$@" 2>&1)"
  if ! grep -q '^os: .\+' <<<"$out"; then
    printf '%s\n' "$out"
    echo "failed: $name" >&2
    return 1
  fi
  echo "ok: $name ($(grep '^os: ' <<<"$out"))"
}

echo "--- Python: pip install bindings/python"
if python3 -m venv "$work/venv" 2>/dev/null; then
  "$work/venv/bin/pip" install --quiet --no-index "$root/bindings/python"
  (cd "$work" && expect_os "python" "$work/venv/bin/python" "$root/bindings/python/examples/first.py")
else
  echo "skipped: no python3 venv (python3-venv)"
fi

echo "--- Rust: a crate depending on bindings/rust"
mkdir -p "$work/game/src"
cat >"$work/game/Cargo.toml" <<TOML
[package]
name = "game"
version = "0.1.0"
edition = "2021"

[dependencies]
corvane = { path = "$root/bindings/rust" }
TOML
cp "$root/bindings/rust/examples/first.rs" "$work/game/src/main.rs"
cargos=()
command -v cargo >/dev/null && cargos+=("$(command -v cargo)")
[ -x /usr/bin/cargo ] && [ "$(command -v cargo)" != /usr/bin/cargo ] && cargos+=(/usr/bin/cargo)
[ ${#cargos[@]} -eq 0 ] && echo "skipped: no Rust toolchain (cargo)"
for cargo in "${cargos[@]}"; do
  rustc="$(dirname "$cargo")/rustc"
  version="$("$rustc" --version)"
  rm -f "$work/game/Cargo.lock"
  (cd "$work/game" && CORVANE_LIB_DIR="$lib_dir" RUSTC="$rustc" \
     "$cargo" build --quiet --offline --target-dir "$work/target-${version// /-}")
  expect_os "rust, $version" "$work/target-${version// /-}/debug/game"
done

echo "--- Node: npm install bindings/node"
if command -v node >/dev/null && command -v npm >/dev/null; then
  mkdir -p "$work/app"
  (cd "$work/app" && npm init -y >/dev/null &&
   npm install --no-audit --no-fund --loglevel=error --install-links "$root/bindings/node" >/dev/null) || {
    echo "skipped: npm install found no npm registry"
  }
  # And linked, as plain `npm install FOLDER` does, with koffi the application's.
  mkdir -p "$work/linked-app"
  (cd "$work/linked-app" && npm init -y >/dev/null &&
   npm install --no-audit --no-fund --loglevel=error "$root/bindings/node" koffi@3.5.0 >/dev/null) ||
    true
  for app in app linked-app; do
    if [ -d "$work/$app/node_modules/koffi" ]; then
      cp "$root/bindings/node/examples/first.js" "$work/$app/first.js"
      (cd "$work/$app" && expect_os "node ($app)" node first.js)
    fi
  done
else
  echo "skipped: no Node.js and npm"
fi

echo "--- C#: mcs with bindings/csharp/Corvane.cs"
if command -v mcs >/dev/null && command -v mono >/dev/null; then
  mcs -nologo -unsafe -warnaserror -out:"$work/first.exe" \
    "$root/bindings/csharp/examples/First.cs" "$root/bindings/csharp/Corvane.cs"
  expect_os "csharp" mono "$work/first.exe"
else
  echo "skipped: no C# compiler and runtime (mono-mcs)"
fi

# ---- The packages with the library inside (bindings/build-packages.sh), each installed into a
# fresh project as its users install it, offline, and its first example run with no library path
# set: each finds the library its package holds.
echo "--- Packages: bindings/build-packages.sh"
packages="$work/packages"
bash bindings/build-packages.sh "$packages"
sdk="$(ls -d "$packages"/sdk/corvane-c-*-linux-x86_64)"
version="$(basename "$sdk" | sed 's/^corvane-c-\(.*\)-linux-x86_64$/\1/')"
unset LD_LIBRARY_PATH

echo "--- Linux SDK archive"
# The archive as a developer unpacks it: its files, stripped, its debug link, glibc 2.17,
# examples/c-host built with its CorvaneC.pc and run.
bash scripts/check-linux-sdk.sh "$packages/corvane-c-$version-linux-x86_64.tar.gz"

echo "--- Python: the manylinux2014 wheel, pip install --no-index into a fresh venv"
wheel="$packages/corvane-$version-py3-none-manylinux2014_x86_64.whl"
python3 - "$wheel" <<'PY'
import sys, zipfile
wheel = zipfile.ZipFile(sys.argv[1])
names = wheel.namelist()
info = [n for n in names if n.endswith(".dist-info/WHEEL")][0]
text = wheel.read(info).decode()
assert "Root-Is-Purelib: false" in text and "Tag: py3-none-manylinux2014_x86_64" in text, text
assert "corvane/libCorvaneC.so.1" in names, names
PY
# With the Windows build, the win_amd64 wheel beside it, holding the DLL.
if [ -f build-windows/ship/CorvaneC.dll ] || [ -n "${CORVANE_WINDOWS_DLL:-}" ]; then
  python3 - "$packages/corvane-$version-py3-none-win_amd64.whl" <<'PY'
import sys, zipfile
wheel = zipfile.ZipFile(sys.argv[1])
assert "corvane/CorvaneC.dll" in wheel.namelist(), wheel.namelist()
info = [n for n in wheel.namelist() if n.endswith(".dist-info/WHEEL")][0]
assert "Tag: py3-none-win_amd64" in wheel.read(info).decode()
PY
  echo "ok: the win_amd64 wheel holds CorvaneC.dll"
fi
if python3 -m venv "$work/wheel-venv" 2>/dev/null; then
  "$work/wheel-venv/bin/pip" install --quiet --no-index "$wheel"
  (cd "$work" && expect_os "python wheel" "$work/wheel-venv/bin/python" "$root/bindings/python/examples/first.py")
else
  echo "skipped: no python3 venv (python3-venv)"
fi

echo "--- Node: npm install of the package (prebuilds/linux-x64) into a fresh application"
if [ -f "$packages/corvane-$version.tgz" ]; then
  mkdir -p "$work/packaged-app"
  # koffi from npm's cache when an earlier install put it there, else from the registry.
  if (cd "$work/packaged-app" && npm init -y >/dev/null &&
      { npm install --offline --no-audit --no-fund --loglevel=error "$packages/corvane-$version.tgz" ||
        npm install --prefer-offline --no-audit --no-fund --loglevel=error "$packages/corvane-$version.tgz"; } >/dev/null); then
    cp "$root/bindings/node/examples/first.js" "$work/packaged-app/first.js"
    (cd "$work/packaged-app" && expect_os "node package" node first.js)
  else
    echo "skipped: npm install found neither npm's cache nor the npm registry for koffi"
  fi
fi

echo "--- C#: the NuGet package, the Unity package and the Godot addon in fresh projects"
if command -v mcs >/dev/null && command -v mono >/dev/null; then
  unpack() { python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2"; }
  # NuGet: what a restore and build put in the output folder (the assembly, the runtime's native
  # library), from the package's lib/ and runtimes/linux-x64/native/.
  unpack "$packages/Corvane.$version.nupkg" "$work/nuget"
  mkdir -p "$work/nuget-game/bin"
  cp "$work/nuget/lib/net45/Corvane.dll" "$work/nuget/runtimes/linux-x64/native/libCorvaneC.so" "$work/nuget-game/bin/"
  mcs -nologo -warnaserror -r:"$work/nuget-game/bin/Corvane.dll" -out:"$work/nuget-game/bin/First.exe" \
    "$root/bindings/csharp/examples/First.cs"
  (cd "$work" && expect_os "csharp nuget" mono "$work/nuget-game/bin/First.exe")
  # Unity: the package under Packages/, its metas checked, its Runtime/ built as the asmdef says
  # and run beside the plugin, as a player has them.
  mkdir -p "$work/unity/Packages" && tar xzf "$packages/com.corvane.corvanelib-$version.tgz" -C "$work/unity/Packages"
  upm="$work/unity/Packages/package"
  python3 - "$upm" <<'PY'
import json, os, sys
root = sys.argv[1]
assert json.load(open(os.path.join(root, "Runtime/Corvane.asmdef")))["allowUnsafeCode"] is True
assert json.load(open(os.path.join(root, "package.json")))["name"] == "com.corvane.corvanelib"
for folder, dirs, files in os.walk(root):
    for name in dirs + [f for f in files if not f.endswith(".meta")]:
        path = os.path.join(folder, name)
        assert os.path.exists(path + ".meta"), path + " has no .meta"
plugin = open(os.path.join(root, "Runtime/Plugins/x86_64/libCorvaneC.so.meta")).read()
assert "Standalone: Linux64\n    second:\n      enabled: 1" in plugin and "OS: Linux" in plugin, plugin
windows = os.path.join(root, "Runtime/Plugins/x86_64/CorvaneC.dll.meta")
if os.path.exists(windows):
    text = open(windows).read()
    assert "Standalone: Win64\n    second:\n      enabled: 1" in text and "OS: Windows" in text, text
PY
  mkdir -p "$work/unity-player"
  mcs -nologo -warnaserror -unsafe -target:library -out:"$work/unity-player/Corvane.dll" "$upm/Runtime/Corvane.cs"
  cp "$upm/Runtime/Plugins/x86_64/libCorvaneC.so" "$work/unity-player/"
  mcs -nologo -r:"$work/unity-player/Corvane.dll" -out:"$work/unity-player/First.exe" "$root/bindings/csharp/examples/First.cs"
  (cd "$work" && expect_os "csharp unity package" mono "$work/unity-player/First.exe")
  # Godot: the addon unzipped into a project; the output folder as its Corvane.props fills it.
  unpack "$packages/corvane-godot-$version.zip" "$work/godot"
  addon="$work/godot/addons/corvane"
  grep -q '<AllowUnsafeBlocks>true</AllowUnsafeBlocks>' "$addon/Corvane.props"
  mkdir -p "$work/godot/out"
  cp "$addon/native/linux-x64/libCorvaneC.so" "$work/godot/out/"
  mcs -nologo -warnaserror -unsafe -out:"$work/godot/out/First.exe" "$root/bindings/csharp/examples/First.cs" "$addon/Corvane.cs"
  (cd "$work" && expect_os "csharp godot addon" mono "$work/godot/out/First.exe")
else
  echo "skipped: no C# compiler and runtime (mono-mcs)"
fi

echo "--- Rust: a crate built against the SDK's CorvaneC.pc, and the message without it"
if command -v cargo >/dev/null; then
  (cd "$work/game" && env -u CORVANE_LIB_DIR PKG_CONFIG_PATH="$sdk/lib/pkgconfig" \
     cargo build --quiet --offline --target-dir "$work/target-pkg-config")
  (cd "$work" && LD_LIBRARY_PATH="$sdk/lib" expect_os "rust, pkg-config" "$work/target-pkg-config/debug/game")
  if (cd "$work/game" && env -u CORVANE_LIB_DIR PKG_CONFIG_PATH="$work/empty" PKG_CONFIG_LIBDIR="$work/empty" \
        cargo build --quiet --offline --target-dir "$work/target-none" 2>"$work/rust-none.err"); then
    echo "the crate built with no library to be found" >&2
    exit 1
  fi
  grep -q 'libCorvaneC was not found' "$work/rust-none.err" && grep -q 'PKG_CONFIG_PATH' "$work/rust-none.err" &&
    grep -q 'CORVANE_LIB_DIR' "$work/rust-none.err" || { cat "$work/rust-none.err"; exit 1; }
  echo "ok: rust without the library stops, saying what to install or set"
else
  echo "skipped: no Rust toolchain (cargo)"
fi
