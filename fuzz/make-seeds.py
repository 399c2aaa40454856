#!/usr/bin/env python3
"""Rebuilds fuzz/seeds/ from a corpus of real system files.

Usage: make-seeds.py CORPUS_DIR   (the folder holding cpuinfo/, os-release/, power_supply/)

cpuinfo seeds keep the first two processor blocks of each file, so that the
fuzzer works on small inputs that still have the real structure (and one
made-up file has 300 packages); a subset of
the os-release files and the battery lines are copied as they are; each power_supply example
becomes one input of the battery-tree target (format: battery_tree_fuzzer.cpp); the
/proc/bus/input/devices fixtures of tests/fixtures/input/ are the input-devices seeds; the
json-writer seeds are made-up bytes (and one of those fixtures); the windows-records seeds are
made here (see the end).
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
# windows-records (format: windows_records_fuzzer.cpp): made here, from the
# values of tests/windows: processor records of a hybrid processor, Raw Input
# paths of each shape, and the CPUID leaves of a Ryzen 7 2700X (InstLatx64's
# AuthenticAMD0800F82_K17_ZenP_CPUID.txt).
import struct


def core_record(masks):
    size = 32 + 16 * len(masks)
    record = bytearray(size)
    struct.pack_into("<IIxxxxxxxxxxxxxxxxxxxxxxH", record, 0, 0, size, len(masks))
    for n, mask in enumerate(masks):
        struct.pack_into("<QH", record, 32 + 16 * n, mask, n)
    return bytes(record)


hybrid = b"".join(core_record([3 << (2 * n)]) for n in range(6))
hybrid += b"".join(core_record([1 << (12 + n)]) for n in range(8))
write("windows-records", "cores-hybrid-6p-8e", b"\0" + hybrid)
write("windows-records", "cores-two-groups", b"\0" + core_record([0xffffffffffffffff, 0xff]))
NAMES = {
    "usb-receiver": r"\\?\HID#VID_046D&PID_C52B&MI_00#8&2a3c7e1f&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd}",
    "deck-controls": r"\\?\hid#vid_28de&pid_1205&mi_02#8&1c9e7d3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
    "bluetooth-classic": r"\\?\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002054c_PID&09cc#9&1f2e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
    "bluetooth-le": r"\\?\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_PID&0c0f_REV&0596_aabbccddeeff&Col01#9&13243a44&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd}",
    "bluetooth-le-xbox-pad": r"\\?\HID#{00001812-0000-1000-8000-00805f9b34fb}&Dev&VID_045e&PID_0b13&REV_0509&IG_00#a&1b2c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
    "i2c-touchpad": r"\\?\HID#DELL0A20&Col01#5&1d8b2c43&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}",
    "ps2-keyboard": r"\\?\ACPI#PNP0303#4&1d401fb5&0#{884b96c3-56ef-11d1-bc8c-00a0c91405dd}",
}
for label, name in NAMES.items():
    write("windows-records", "name-" + label, b"\1" + name.encode())
ryzen = [
    (0x0000000D, 0x68747541, 0x444D4163, 0x69746E65), (0x00800F82, 0x00100800, 0x7ED8320B, 0x178BFBFF),
    (0, 0, 0, 0), (0x00000000, 0x209C01A9, 0x00000000, 0x00000000), (0, 0, 0, 0), (0, 0, 0, 0),
    (0x8000001F, 0x68747541, 0x444D4163, 0x69746E65), (0x00800F82, 0x20000000, 0x35C233FF, 0x2FD3FBFF),
    (0x20444D41, 0x657A7952, 0x2037206E, 0x30303732), (0x69452058, 0x2D746867, 0x65726F43, 0x6F725020),
    (0x73736563, 0x2020726F, 0x20202020, 0x00202020), (0, 0, 0, 0), (0, 0, 0, 0), (0, 0, 0, 0),
]
write("windows-records", "cpuid-ryzen-2700x",
      b"\2" + b"".join(struct.pack("<IIII", *leaf) for leaf in ryzen) + struct.pack("<Q", 7))


def smbios_structure(kind, formatted, strings):
    body = bytes([kind, 4 + len(formatted)]) + b"\x10\x00" + bytes(formatted)
    body += b"".join(s.encode() + b"\0" for s in strings) if strings else b"\0"
    return body + b"\0"


def rsmb(structures):
    table = b"".join(structures)
    return struct.pack("<BBBBI", 0, 3, 4, 0, len(table)) + table


BIOS = smbios_structure(0, [1, 2, 0, 0xF0, 3, 0xFF], ["LENOVO", "QCCN19WW", "07/04/2025"])
END = smbios_structure(127, [], [])
write("smbios", "legion-go-s", rsmb([
    BIOS,
    smbios_structure(1, [1, 2, 3, 4] + [0] * 16 + [6, 5, 6],
                     ["LENOVO", "83L3", "Legion Go S 8APU1", "0000", "LENOVO_MT_83L3", "Legion Go S"]),
    smbios_structure(2, [1, 2, 3, 4], ["LENOVO", "LNVNB161216", "SDK0T76463 WIN", "0000"]),
    END]))
write("smbios", "claw-board-first", rsmb([
    smbios_structure(2, [1, 2, 3, 4], ["Micro-Star International Co., Ltd.", "MS-1T41", "REV:1.0", "0000"]),
    smbios_structure(1, [1, 2, 3, 4], ["Micro-Star International Co., Ltd.", "Claw A1M", "REV:1.0", "0000"]),
    END]))
write("smbios", "no-strings", rsmb([smbios_structure(1, [0, 3], []), END]))

# privacy: files the privacy rules change, as they are, and made-up private
# values in every form the rules know.
fixtures = pathlib.Path(__file__).resolve().parent.parent / "tests" / "fixtures"
for name in ("input/steam-deck-bluetooth-controller-only.devices",
             "input/laptop-bluetooth-mouse.devices", "os-release/steamos-3.7.16.os-release",
             "os-release/almalinux-8.10.os-release", "cpuinfo/intel-i7-4800mq-laptop-8t-crlf.cpuinfo"):
    write("privacy", name.split("/")[1], (fixtures / name).read_bytes())
write("privacy", "private-values",
      b'I: Bus=0005 Vendor=004c Product=0267 Version=0001\nN: Name="Alice\'s Magic Keyboard"\n'
      b"P: Phys=DC-0C-2D-9F-13-A7\n U: Uniq=dc0c2d9f13a7\nU: Uniq=XX:XX:XX:XX:00:01\n"
      b"B: EV=12001f\n\nNAME=x\nIMAGE_ID=alice\nSerial\t\t: 10000000c0ffee42\n")

# edid (format: edid_fuzzer.cpp, a panel's "edid" file): made here. EDID 1.4
# base blocks of a portrait and a landscape panel, with a serial number and
# a serial descriptor, and one with a wrong checksum.
def edid(width, height, hz, width_mm, height_mm):
    b = bytearray(128)
    b[0:8] = b"\x00\xff\xff\xff\xff\xff\xff\x00"
    b[8:18] = bytes([0x59, 0x96, 0x01, 0x30, 0x78, 0x56, 0x34, 0x12, 12, 33])
    b[18:25] = bytes([1, 4, 0xa5, (width_mm + 5) // 10, (height_mm + 5) // 10, 120, 0x0a])
    b[38:54] = b"\x01" * 16
    h_blank, v_blank = 80, 30
    clock = ((width + h_blank) * (height + v_blank) * hz + 5000) // 10000
    b[54:72] = bytes([clock & 0xff, clock >> 8, width & 0xff, h_blank, (width >> 8) << 4,
                      height & 0xff, v_blank, (height >> 8) << 4, 48, 32, 0x35, 0,
                      width_mm & 0xff, height_mm & 0xff,
                      (width_mm >> 8) << 4 | (height_mm >> 8), 0, 0, 0x1a])
    b[72:90] = b"\x00\x00\x00\xff\x00" + b"SN0123456789\n"
    b[90:108] = b"\x00\x00\x00\xfc\x00" + b"ANX7530 U\n   "
    b[108:126] = b"\x00\x00\x00\x10" + b"\x00" * 14
    b[127] = (256 - sum(b[:127]) % 256) % 256
    return bytes(b)


write("edid", "deck-portrait", edid(800, 1280, 60, 100, 160))
write("edid", "legion-go-s-landscape", edid(1920, 1200, 120, 190, 119))
bad = bytearray(edid(2560, 1600, 144, 190, 119))
bad[127] ^= 1
write("edid", "wrong-checksum", bytes(bad))


# EDIDs with extension blocks, as real panels have them: a Legion Go-like
# placeholder first timing with its modes in a DisplayID 1.3 type I block, a
# laptop panel's DisplayID 2.0 type VII timing, and a CTA-861 extension's
# descriptors (layouts as the kernel's drm_edid.c and drm_displayid.c read
# them). Every checksum is right.
def checksum(b, start, at):
    b[at] = (256 - sum(b[start:at]) % 256) % 256


def with_extensions(base, extensions):
    b = bytearray(base)
    b[126] = len(extensions)
    checksum(b, 0, 127)
    return bytes(b) + b"".join(extensions)


def displayid(version, tag, modes):
    timings = b""
    for width, height, hz, preferred in modes:
        clock_khz = (width + 80) * (height + 30) * hz // 1000
        clock = (clock_khz if tag == 0x22 else clock_khz // 10) - 1
        fields = [width - 1, 79, 47, 31, height - 1, 29, 2, 4]
        timings += bytes([clock & 0xff, clock >> 8 & 0xff, clock >> 16, 0x80 if preferred else 0])
        timings += b"".join(bytes([f & 0xff, f >> 8]) for f in fields)
    data = bytes([tag, 0, len(timings)]) + timings
    b = bytearray(128)
    b[0:5] = bytes([0x70, version, len(data), 2, 0])
    b[5:5 + len(data)] = data
    checksum(b, 1, 5 + len(data))
    checksum(b, 0, 127)
    return bytes(b)


def cta(descriptors):
    b = bytearray(128)
    b[0:4] = bytes([0x02, 3, 4, 0])
    for i, d in enumerate(descriptors):
        b[4 + 18 * i:22 + 18 * i] = d
    checksum(b, 0, 127)
    return bytes(b)


go = bytearray(edid(1600, 2560, 144, 120, 190))
go[54:56] = b"\x01\x00"  # a 10 kHz placeholder clock
write("edid", "legion-go-displayid-1.3", with_extensions(
    go, [displayid(0x12, 0x03, [(1600, 2560, 60, False), (1600, 2560, 144, True)])]))
laptop = edid(2560, 1600, 60, 344, 215)
write("edid", "laptop-displayid-2.0-and-cta", with_extensions(
    laptop, [displayid(0x20, 0x22, [(2560, 1600, 165, True)]), cta([laptop[54:72]])]))
