#!/usr/bin/env python3
"""Rebuilds fuzz/seeds/ from a corpus of real system files.

Usage: make-seeds.py CORPUS_DIR   (the folder holding cpuinfo/, os-release/, power_supply/)

cpuinfo seeds keep the first two processor blocks of each file, so that the
fuzzer works on small inputs that still have the real structure (and one
made-up file has 300 packages); a subset of
the os-release files and the battery lines are copied as they are; each power_supply example
becomes one input of the battery-tree target (format: battery_tree_fuzzer.cpp); the
/proc/bus/input/devices fixtures of tests/fixtures/input/ are the input-devices seeds; the
json-writer seeds are made-up bytes (and one of those fixtures).
"""
import os
import pathlib
import sys

corpus = pathlib.Path(sys.argv[1])
seeds = pathlib.Path(__file__).resolve().parent / "seeds"


def write(target, name, data):
    path = seeds / target / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


for source in sorted((corpus / "cpuinfo").iterdir()):
    data = source.read_bytes()
    blank = b"\r\n\r\n" if b"\r\n\r\n" in data else b"\n\n"
    blocks = data.split(blank)
    write("cpuinfo", source.name, blank.join(blocks[:2]) + (blank if len(blocks) > 2 else b""))

# More packages than the parser keeps in its fixed array of "physical id" values.
write("cpuinfo", "made-up-300-packages", b"".join(
    b"processor\t: %d\nphysical id\t: %d\nsiblings\t: 1\ncpu cores\t: 1\n\n" % (n, n)
    for n in range(300)))

# One os-release file per quirk: quoting styles, CRLF, empty values, no final
# line break, SteamOS.
OS_RELEASE = [
    "almalinux-10.0-2.os-release",
    "almalinux-10.0.os-release",
    "alp-dolomite-1.0.os-release",
    "alpine-3.23.2.os-release",
    "altlinux-10.1.os-release",
    "altlinux-rolling.os-release",
    "anarchy-rolling.os-release",
    "antergos-18.7.os-release",
    "arch-rolling.os-release",
    "aurora-40.os-release",
    "blackarch-rolling.os-release",
    "clear-linux-os-28120.os-release",
    "coreos-766.3.0.os-release",
    "coreos-899.15.0.os-release",
    "devuan-rolling.os-release",
    "endeavouros-rolling.os-release",
    "fedora-container-41.os-release",
    "opensuse-leap-15.0.os-release",
    "opensuse-tumbleweed-20240823.os-release",
    "pureos-10.0.os-release",
    "slackware-15.0.os-release",
    "steamos-2.os-release",
    "steamos-3.6.20.os-release",
    "steamos-3.7.16.os-release",
    "tails-5.22.os-release",
    "void-rolling.os-release",
    "wrlinux-7.0.0.2.os-release",
]
for name in OS_RELEASE:
    write("os-release", name, (corpus / "os-release" / name).read_bytes())

# battery-tree: for BAT0..BAT9 an entry kind byte (0 absent, 1 directory), and
# for a directory its status and capacity: kind byte (0 absent, 1 file),
# length byte, bytes. Then the same for each of the fuzzer's OTHER_NAMES, with
# the members type, scope, online, present, status and capacity. Entries of a
# sample under other names are left out.
DIRECTORY, ABSENT, TEXT_FILE = 1, 0, 1
OTHER_NAMES = [
    "AC",
    "ACAD",
    "ADP1",
    "CMB0",
    "CMB1",
    "hidpp_battery_8",
    "ucsi-source-psy-USBC000:001",
    "ucsi-source-psy-USBC000:002",
    "ps-controller-battery-48:18:8d:24:b6:a9",
    "nintendo_switch_controller_battery_0005:057E:2006.0006",
    "hid-0018:04F3:2BB3.0001-battery",
    "BAT10",
    "axp20x-battery",
]
OTHER_MEMBERS = ("type", "scope", "online", "present", "status", "capacity")


def entry_bytes(entry, members, lines_name=None):
    if entry is None or not entry.is_dir():
        return bytes([ABSENT])
    data = bytearray([DIRECTORY])
    for member in members:
        path = entry / member
        if path.is_file():
            text = path.read_bytes()[:255]
            data += bytes([TEXT_FILE, len(text)]) + text
            if lines_name:
                write("battery-lines", f"{lines_name}-{entry.name}-{member}", text)
        else:
            data.append(ABSENT)
    return bytes(data)


for example in sorted((corpus / "power_supply").iterdir()):
    entries = {p.name: p for p in example.iterdir()}
    tree = bytearray()
    for n in range(10):
        tree += entry_bytes(entries.get(f"BAT{n}"), ("status", "capacity"), example.name)
    for name in OTHER_NAMES:
        tree += entry_bytes(entries.get(name), OTHER_MEMBERS)
    write("battery-tree", example.name, bytes(tree.rstrip(b"\0")) or b"\0")

# input-devices: the repository's own /proc/bus/input/devices fixtures, whole
# (each is a few kilobytes).
fixtures = pathlib.Path(__file__).resolve().parent.parent / "tests" / "fixtures" / "input"
for source in sorted(fixtures.glob("*.devices")):
    write("input-devices", source.name, source.read_bytes())

# json-writer: made-up bytes that reach each of the writer's rules (escapes,
# every UTF-8 length, each kind of invalid sequence), cut into pieces at
# 0x00 0x01 (see json_writer_fuzzer.cpp), and one input-devices fixture whole.
JSON_WRITER = {
    "text-with-escapes": b'NAME="Steam\\OS"\n\t\r\b\f\x01\x1f\x7f end',
    "utf8-every-length": "é € 😀 ASCII".encode(),
    "invalid-utf8": b"\x80 \xc0\xaf \xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xf5 \xe2\x82",
    "nul-bytes": b"ID=odd\0y\nVERSION=1\0",
    "pieces-nested": b"\x02a\0\x01\x01key\0\x01\x00text\0\x01\x03\0\x01\x04\x08\0\x01\x0a\0\x01\x03",
}
for name, data in JSON_WRITER.items():
    write("json-writer", name, data)
write("json-writer", "steam-deck-handheld.devices",
      (fixtures / "steam-deck-handheld.devices").read_bytes())
