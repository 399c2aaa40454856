#!/usr/bin/env bash
# CI: the library as its users get it.
#  1. A Release build, installed with `cmake --install --prefix` into a
#     temporary prefix; examples/host (C++) and examples/c-host (C) built
#     against it with find_package and with pkg-config, all run;
#     corvane-probe --json must be valid JSON.
#  2. The Debian packages built with cpack and checked with lintian (no error
#     or warning), installed with apt-get, the host built against /usr the
#     same two ways and run, then the packages purged without a trace.
# Needs root (or sudo) for apt-get.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

packages=(libcorvanelibshared2 libcorvane-c1 libcorvanelib-dev corvane-probe)
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 purge -y "${packages[@]}" >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a host and checks the banner and the Linux answer in its output.
check_host() {
  local output
  output=$("$@") || fail "$* exited with $?"
  printf '%s\n' "$output"
  grep -qF "Corvane V$version ready" <<<"$output" || fail "$*: no 'Corvane V$version' banner"
  grep -qx 'get_is_linux: true' <<<"$output" || fail "$*: get_is_linux is not true"
}

# Runs a C host and checks the banner and the Linux answer in its output.
check_c_host() {
  local output
  output=$("$@") || fail "$* exited with $?"
  printf '%s\n' "$output"
  grep -qF "Corvane V$version ready" <<<"$output" || fail "$*: no 'Corvane V$version' banner"
  grep -qx 'cv_is_linux: 1' <<<"$output" || fail "$*: cv_is_linux is not 1"
}

# Runs corvane-probe --json: standard output must be one JSON object with the
# documented keys, and the library's console lines must be on standard error.
check_probe_json() {
  "$@" --json 2>"$work/probe.err" >"$work/probe.json" || fail "$* --json exited with $?"
  python3 -m json.tool "$work/probe.json" >/dev/null || fail "$* --json: not valid JSON"
  python3 - "$work/probe.json" "$version" <<'PY' || fail "$* --json: unexpected content"
import json, sys
report = json.load(open(sys.argv[1]))
assert list(report) == ["version", "is_linux", "is_wine", "is_docked", "dock",
                        "device", "battery", "cpu", "os", "hardware", "controllers", "runtime"], list(report)
assert report["hardware"]["form_factor"] in ("DESKTOP", "LAPTOP", "HANDHELD", "CONSOLE", "UNKNOWN")
assert report["version"] == sys.argv[2]
assert report["is_linux"] is True
assert report["device"]["platform"] == "LINUX"
assert report["device"]["device"] in ("DESKTOP", "LAPTOP", "STEAM_DECK")
assert "flags" not in report["cpu"] and report["cpu"]["flag_count"] >= 0
assert set(report["os"]) == {"name", "version", "id", "version_id", "version_codename",
                             "pretty_name", "variant_id"}
PY
  grep -qF "Corvane V$version ready" "$work/probe.err" || fail "$* --json: banner not on standard error"
  "$@" --no-such-option 2>/dev/null && fail "$*: a bad option must fail"
  return 0
}

echo "--- Release build (configured for /usr, as the packages are)"
cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVANE_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$work/build"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$work/build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/build/CMakeCache.txt")

echo "--- cmake --install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$work/build" --prefix "$prefix"
for file in "$libdir/libCorvaneLibShared.so.$version" "$libdir/libCorvaneLibShared.so.2" \
  "$libdir/libCorvaneLibShared.so" include/CorvaneLib/CorvaneLib.h include/CorvaneLib/CorvaneVersion.h \
  include/CorvaneLib/Platform/LinuxUtilities.h "$libdir/cmake/CorvaneLib/CorvaneLibConfig.cmake" \
  "$libdir/pkgconfig/CorvaneLib.pc" bin/corvane-probe "$libdir/libCorvaneC.so.1.0.0" \
  "$libdir/libCorvaneC.so.1" "$libdir/libCorvaneC.so" include/CorvaneLib/corvane.h \
  "$libdir/pkgconfig/CorvaneC.pc" share/doc/CorvaneLib/LICENSE; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
[ "$(readlink "$prefix/$libdir/libCorvaneLibShared.so.2")" = "libCorvaneLibShared.so.$version" ] ||
  fail "SONAME link does not point at the library"

# The runtime component alone: the library and its SONAME link, nothing to build with.
cmake --install "$work/build" --prefix "$work/runtime-only" --component runtime
[ -e "$work/runtime-only/$libdir/libCorvaneLibShared.so.2" ] || fail "runtime component lacks .so.2"
[ ! -e "$work/runtime-only/$libdir/libCorvaneLibShared.so" ] || fail "runtime component has the .so link"
[ ! -e "$work/runtime-only/include" ] || fail "runtime component has headers"
# Debian's own files (copyright, changelog.Debian.gz, lintian overrides) are
# in the packages only, in no install into a game's tree.
debian_only=$(find "$prefix" "$work/runtime-only" \( -name changelog.Debian.gz -o -name copyright \
  -o -path '*/lintian/*' \) -print)
[ -z "$debian_only" ] || fail "Debian-only files in an install: $debian_only"
cmake --install "$work/build" --prefix "$work/c-only" --component cinterface
[ -e "$work/c-only/$libdir/libCorvaneC.so.1" ] || fail "cinterface component lacks .so.1"
[ ! -e "$work/c-only/$libdir/libCorvaneC.so" ] || fail "cinterface component has the .so link"
[ -z "$(find "$work/c-only" -path '*/share/*' -print)" ] || fail "cinterface component has Debian files"

export LD_LIBRARY_PATH="$prefix/$libdir"

echo "--- examples/host with find_package (CMAKE_PREFIX_PATH)"
cmake -S examples/host -B "$work/host-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
grep -q "^CorvaneLib_DIR:PATH=$prefix/" "$work/host-cmake/CMakeCache.txt" ||
  fail "find_package did not use the temporary prefix"
cmake --build "$work/host-cmake"
check_host "$work/host-cmake/corvane-host"

echo "--- examples/host with pkg-config (PKG_CONFIG_PATH, g++)"
flags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs CorvaneLib)
echo "pkg-config: $flags"
[ "$(echo $flags)" = "-I$prefix/include -L$prefix/$libdir -lCorvaneLibShared" ] ||
  fail "pkg-config flags do not name the install prefix"
g++ -std=c++17 -Wall -Wextra examples/host/main.cpp $flags -o "$work/host-pkgconfig"
check_host "$work/host-pkgconfig"

echo "--- examples/c-host with find_package (CMAKE_PREFIX_PATH)"
cmake -S examples/c-host -B "$work/c-host-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$work/c-host-cmake"
check_c_host "$work/c-host-cmake/corvane-c-host"

echo "--- examples/c-host with pkg-config (PKG_CONFIG_PATH, cc -std=c99)"
flags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs CorvaneC)
[ "$(echo $flags)" = "-I$prefix/include -L$prefix/$libdir -lCorvaneC" ] ||
  fail "CorvaneC pkg-config flags do not name the install prefix: $flags"
cc -std=c99 -Wall -Wextra -pedantic -Werror examples/c-host/main.c $flags -o "$work/c-host-pkgconfig"
check_c_host "$work/c-host-pkgconfig"

echo "--- corvane-probe --json | python3 -m json.tool"
"$prefix/bin/corvane-probe" --json 2>/dev/null | python3 -m json.tool
check_probe_json "$prefix/bin/corvane-probe"
unset LD_LIBRARY_PATH

echo "--- Debian packages"
(cd "$work/build" && cpack -G DEB)
debs=("$work/build/packages/"*.deb)
echo "--- run paths of the build, the install and the packages"
deb_args=()
for deb in "${debs[@]}"; do deb_args+=(--deb "$deb"); done
python3 scripts/check-run-paths.py "${deb_args[@]}" "$work/build" "$prefix" ||
  fail "a run path names the current directory"
for deb in "${debs[@]}"; do
  dpkg-deb -f "$deb" Package Version Multi-Arch Depends
done
echo "--- lintian"
lintian --fail-on error,warning --info "${debs[@]}" || fail "lintian reports errors or warnings"
for package in libcorvanelibshared2 libcorvane-c1 libcorvanelib-dev; do
  [ "$(dpkg-deb -f "$work/build/packages/${package}_"*.deb Multi-Arch)" = same ] ||
    fail "$package is not Multi-Arch: same"
done
probe_depends=$(dpkg-deb -f "$work/build/packages/corvane-probe_"*.deb Depends)
[ "$(grep -o 'libcorvanelibshared2' <<<"$probe_depends" | wc -l)" = 1 ] ||
  fail "corvane-probe must depend on the library once: $probe_depends"
c_depends=$(dpkg-deb -f "$work/build/packages/libcorvane-c1_"*.deb Depends)
# One self-contained file: neither the C++ library nor its runtime.
grep -qE 'libcorvanelibshared|libstdc\+\+' <<<"$c_depends" &&
  fail "libcorvane-c1 must depend on neither libcorvanelibshared2 nor libstdc++: $c_depends"
dpkg-deb -c "$work/build/packages/corvane-probe_"*.deb | grep -q '/usr/share/man/man1/corvane-probe.1.gz$' ||
  fail "corvane-probe has no manual page"
for package in "${packages[@]}"; do
  contents=$(dpkg-deb -c "$work/build/packages/${package}_"*.deb)
  for file in "/usr/share/doc/$package/copyright" "/usr/share/doc/$package/changelog.Debian.gz" \
    "/usr/share/lintian/overrides/$package"; do
    grep -q " \.$file\$" <<<"$contents" || fail "$package lacks $file"
  done
done
# libCorvaneC.so.1 carries a static libstdc++: its package gives that
# runtime's notice after the project's licence.
c_copyright=$(dpkg-deb --fsys-tarfile "$work/build/packages/libcorvane-c1_"*.deb |
  tar -xO ./usr/share/doc/libcorvane-c1/copyright)
grep -q '^MIT License$' <<<"$c_copyright" || fail "libcorvane-c1's copyright lacks the project's licence"
grep -q '^GCC RUNTIME LIBRARY EXCEPTION$' <<<"$c_copyright" ||
  fail "libcorvane-c1's copyright lacks the notice of the static libstdc++"
installed=1
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y "${debs[@]}"

echo "--- examples/host against the installed packages"
cmake -S examples/host -B "$work/host-usr" -G Ninja
grep -q "^CorvaneLib_DIR:PATH=/usr/$libdir/cmake/CorvaneLib" "$work/host-usr/CMakeCache.txt" ||
  fail "find_package did not use /usr"
cmake --build "$work/host-usr"
check_host "$work/host-usr/corvane-host"
g++ -std=c++17 -Wall -Wextra examples/host/main.cpp $(pkg-config --cflags --libs CorvaneLib) \
  -o "$work/host-usr-pkgconfig"
check_host "$work/host-usr-pkgconfig"
check_probe_json /usr/bin/corvane-probe

echo "--- examples/c-host against the installed packages"
cmake -S examples/c-host -B "$work/c-host-usr" -G Ninja
cmake --build "$work/c-host-usr"
check_c_host "$work/c-host-usr/corvane-c-host"
cc -std=c99 -Wall -Wextra -pedantic -Werror examples/c-host/main.c \
  $(pkg-config --cflags --libs CorvaneC) -o "$work/c-host-usr-pkgconfig"
check_c_host "$work/c-host-usr-pkgconfig"

echo "--- removing the packages"
# Plain removal must leave nothing for a purge to do (no "rc" entry).
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 remove -y "${packages[@]}"
installed=0
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  case "$status" in
    "" | "un "*) ;;
    *) fail "$package is left as '$status' after removal" ;;
  esac
done
[ ! -e "/usr/$libdir/libCorvaneLibShared.so.2" ] || fail "library left in /usr after removal"
[ ! -e "/usr/$libdir/libCorvaneC.so.1" ] || fail "C interface left in /usr after removal"
echo "packaging: ok"
