#!/usr/bin/env bash
# Checks a Linux SDK archive of scripts/make-linux-sdk.sh as a game's developer gets it:
#  - it holds exactly the SDK's files, in one folder named after the archive;
#  - lib/libCorvaneC.so.1 is a library of the archive's architecture, stripped (no debug
#    information, no symbol table), needing nothing above glibc 2.17 and no C++ runtime
#    (abi/check-glibc-baseline.py), and lib/libCorvaneC.so is a link to it;
#  - its .gnu_debuglink names symbols/libCorvaneC.so.1.debug with that file's CRC, and that file
#    holds the debug information;
#  - unpacked into another folder, its CorvaneC.pc builds examples/c-host with the compiler of the
#    architecture (aarch64-linux-gnu-gcc for aarch64), and the program runs against lib/: directly
#    on x86-64, through binfmt_misc's qemu-aarch64 (scripts/ci-steps/27-arm64.sh registers it) for
#    aarch64, skipped with a line saying so when there is no such entry.
# Usage: scripts/check-linux-sdk.sh ARCHIVE   (corvane-c-<version>-linux-<x86_64|aarch64>.tar.gz)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
archive="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
name="$(basename "$archive" .tar.gz)"
arch="${name##*-linux-}"
case "$arch" in
  x86_64) cc=cc; machine="x86-64" ;;
  aarch64) cc=aarch64-linux-gnu-gcc; machine="ARM aarch64" ;;
  *) echo "check-linux-sdk.sh: $name is no corvane-c-<version>-linux-<x86_64|aarch64> archive" >&2; exit 2 ;;
esac
fail() {
  echo "FAIL ($name): $*" >&2
  exit 1
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# (Outputs taken whole before grep: under pipefail an early grep -q would fail the pipe.)
listing="$(tar tzf "$archive")"
[ "$(sed 's|/.*||' <<<"$listing" | sort -u)" = "$name" ] || fail "not all in the folder $name/"
files="$(grep -v '/$' <<<"$listing" | sed 's|^[^/]*/||' | sort)"
expected="LICENSE
README.txt
THIRD-PARTY-NOTICES.txt
include/CorvaneLib/corvane.h
lib/libCorvaneC.so
lib/libCorvaneC.so.1
lib/pkgconfig/CorvaneC.pc
symbols/libCorvaneC.so.1.debug"
[ "$files" = "$expected" ] || fail "the archive holds:
$files"

# Unpacked somewhere else than where it was made: the .pc file's paths are its own.
tar xzf "$archive" -C "$work"
sdk="$work/$name"
library="$sdk/lib/libCorvaneC.so.1"
grep -q "ELF 64-bit LSB shared object, $machine" <<<"$(file -b "$library")" ||
  fail "lib/libCorvaneC.so.1 is no $arch library: $(file -b "$library")"
[ "$(readlink "$sdk/lib/libCorvaneC.so")" = libCorvaneC.so.1 ] || fail "lib/libCorvaneC.so is no link to libCorvaneC.so.1"
sections="$(readelf -S -W "$library")"
grep -q '\.debug_info' <<<"$sections" && fail "lib/libCorvaneC.so.1 holds debug information"
grep -q ' \.symtab ' <<<"$sections" && fail "lib/libCorvaneC.so.1 holds a symbol table"
grep -q '\.debug_info' <<<"$(readelf -S -W "$sdk/symbols/libCorvaneC.so.1.debug")" ||
  fail "symbols/libCorvaneC.so.1.debug holds no debug information"
objcopy_tool=objcopy
[ "$arch" = aarch64 ] && objcopy_tool=aarch64-linux-gnu-objcopy
"$objcopy_tool" --dump-section .gnu_debuglink="$work/debuglink" "$library" "$work/dumped"
python3 - "$work/debuglink" "$sdk/symbols/libCorvaneC.so.1.debug" <<'PY' || fail "the debug link"
import struct, sys, zlib
link = open(sys.argv[1], "rb").read()
end = link.index(b"\0")
name = link[:end].decode()
crc = struct.unpack("<I", link[(end + 4) & ~3:][:4])[0]
actual = zlib.crc32(open(sys.argv[2], "rb").read()) & 0xffffffff
assert name == "libCorvaneC.so.1.debug", name
assert crc == actual, "CRC %08x, the file's %08x" % (crc, actual)
print("the debug link: %s, CRC %08x" % (name, crc))
PY
python3 abi/check-glibc-baseline.py --self-contained "$library" || fail "glibc 2.17"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$sdk/THIRD-PARTY-NOTICES.txt" || fail "THIRD-PARTY-NOTICES.txt"

# shellcheck disable=SC2046 # the flags are words
"$cc" -std=c99 -Wall -Werror "$root/examples/c-host/main.c" \
  $(PKG_CONFIG_PATH="$sdk/lib/pkgconfig" PKG_CONFIG_LIBDIR="$sdk/lib/pkgconfig" pkg-config --cflags --libs CorvaneC) \
  -o "$work/c-host"
if [ "$arch" = aarch64 ] && ! grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-aarch64 2>/dev/null; then
  echo "ok: $name (examples/c-host built with its CorvaneC.pc; not run: no binfmt_misc entry for qemu-aarch64)"
  exit 0
fi
out="$(LD_LIBRARY_PATH="$sdk/lib" "$work/c-host")" || fail "examples/c-host: $out"
grep -qx 'cv_is_linux: 1' <<<"$out" || fail "examples/c-host printed:
$out"
echo "ok: $name (examples/c-host built with its CorvaneC.pc and run against lib/)"
