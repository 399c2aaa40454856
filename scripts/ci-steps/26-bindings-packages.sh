#!/usr/bin/env bash
# The bindings as a game's project takes them, each with its first example
# (bindings/<lang>/examples): pip install bindings/python into a venv, a crate
# depending on bindings/rust built with cargo (also with Debian's rustc 1.63
# where it is installed beside a newer toolchain), npm install bindings/node
# into an application, and mcs of a program with bindings/csharp/Corvane.cs;
# each then runs against the library built in build/. A binding whose
# toolchain is missing is skipped with a line saying so.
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
