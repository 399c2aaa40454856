#!/usr/bin/env python3
"""Checks the shipped CorvaneC.dll against its separate debug files.

Usage: check_symbols.py TOOL_PREFIX DLL DEBUG_FILE [PDB [SYMBOLIZER]]

TOOL_PREFIX is that of the MinGW binutils (x86_64-w64-mingw32). Fails when
the DLL still holds debug information, does not name DEBUG_FILE (by its
file name and CRC-32) in its .gnu_debuglink section, has no CodeView record
(the build id that crash dumps keep), or when addr2line, given the DLL
alone with the debug file beside it, cannot put cv_init in CorvaneC.cpp.
With PDB: also when the PDB is not the one the DLL's CodeView record names
(file name, GUID and age), or when SYMBOLIZER (llvm-symbolizer), given the
DLL with only the PDB beside it, cannot put cv_init in CorvaneC.cpp.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def has_symbols(nm, path):
    return subprocess.run([nm, path], capture_output=True, text=True).returncode == 0


def section_names(objdump, path):
    return re.findall(r"^\s*\d+\s+(\S+)\s", run(objdump, "-h", path), re.MULTILINE)


def section_bytes(objdump, path, name):
    """The contents of section `name`, from objdump -s."""
    data = bytearray()
    for line in run(objdump, "-s", "-j", name, path).splitlines():
        match = re.match(r"^ [0-9a-f]+ ((?:[0-9a-f]{2,8} ){1,4})", line)
        if match:
            data += bytes.fromhex(match.group(1).replace(" ", ""))
    return bytes(data)


def export_address(objdump, dll, wanted):
    """The address of the exported function `wanted` (image base + RVA), or None."""
    dump = run(objdump, "-p", dll)
    base = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", dump, re.MULTILINE)
    ordinal = re.search(r"^\s*\[\s*(\d+)\]\s+%s$" % re.escape(wanted), dump, re.MULTILINE)
    if not base or not ordinal:
        return None
    rva = re.search(r"^\s*\[\s*%s\] \+base\[\s*%s\]\s+([0-9a-f]+) Export RVA"
                    % (ordinal.group(1), ordinal.group(1)), dump, re.MULTILINE)
    if not rva:
        return None
    return "%x" % (int(base.group(1), 16) + int(rva.group(1), 16))


def pdb_identity(pdb):
    """(GUID as the CodeView record spells it, age) of a PDB (MSF 7.00 file),
    read from its info stream (stream 1), or None."""
    data = open(pdb, "rb").read()
    if not data.startswith(b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\0\0\0"):
        return None
    block_size, _, _, directory_bytes, _, block_map = struct.unpack_from("<6I", data, 32)

    def block(number):
        return data[number * block_size:(number + 1) * block_size]

    directory_blocks = (directory_bytes + block_size - 1) // block_size
    map_entries = struct.unpack_from("<%dI" % directory_blocks, block(block_map))
    directory = b"".join(block(number) for number in map_entries)[:directory_bytes]
    streams = struct.unpack_from("<I", directory)[0]
    sizes = struct.unpack_from("<%dI" % streams, directory, 4)
    at = 4 + 4 * streams
    at += 4 * ((sizes[0] + block_size - 1) // block_size)  # stream 0's blocks
    info = block(struct.unpack_from("<I", directory, at)[0])
    _, _, age, data1, data2, data3 = struct.unpack_from("<3IIHH", info)
    # As objdump spells it: the first three fields as numbers, the rest as bytes.
    return "%08x%04x%04x" % (data1, data2, data3) + info[20:28].hex(), age


def main():
    prefix, dll, debug_file = sys.argv[1:4]
    pdb = sys.argv[4] if len(sys.argv) > 4 else None
    symbolizer = sys.argv[5] if len(sys.argv) > 5 else None
    objdump, nm, addr2line = (prefix + "-objdump", prefix + "-nm", prefix + "-addr2line")
    problems = []

    dll_sections = section_names(objdump, dll)
    if any(name.startswith(".debug_") for name in dll_sections):
        problems.append("the DLL still holds debug sections")
    if ".debug_info" not in section_names(objdump, debug_file):
        problems.append("the debug file has no .debug_info")

    link = section_bytes(objdump, dll, ".gnu_debuglink") if ".gnu_debuglink" in dll_sections else b""
    name, _, rest = link.partition(b"\0")
    expected_name = os.path.basename(debug_file).encode()
    if name != expected_name:
        problems.append("the DLL's .gnu_debuglink names %r, not %r" % (name, expected_name))
    else:
        crc_at = (len(name) + 1 + 3) // 4 * 4
        crc = int.from_bytes(link[crc_at:crc_at + 4], "little")
        actual = zlib.crc32(open(debug_file, "rb").read()) & 0xFFFFFFFF
        if crc != actual:
            problems.append("the DLL's .gnu_debuglink CRC %08x is not the debug file's %08x"
                            % (crc, actual))

    record = re.search(r"CodeView.*\n.*format RSDS signature ([0-9a-f]{32}) age (\d+)"
                       r"(?: pdb (\S+)\))?", run(objdump, "-p", dll))
    if not record:
        problems.append("the DLL has no CodeView record (its build id)")
    elif pdb is not None:
        if record.group(3) != os.path.basename(pdb):
            problems.append("the DLL's CodeView record names the PDB %r, not %r"
                            % (record.group(3), os.path.basename(pdb)))
        if pdb_identity(pdb) != (record.group(1), int(record.group(2))):
            problems.append("the PDB %s (GUID and age %r) is not the one the DLL names (%s, %s)"
                            % (pdb, pdb_identity(pdb), record.group(1), record.group(2)))

    # The debug file keeps the symbol table the DLL no longer has, when the
    # linker wrote one (lld writes none when it makes a PDB); cv_init is
    # exported, so the DLL's export table gives its address too.
    address = None
    for line in run(nm, debug_file).splitlines() if has_symbols(nm, debug_file) else []:
        parts = line.split()
        if len(parts) == 3 and parts[2] == "cv_init":
            address = parts[0]
    if address is None:
        address = export_address(objdump, dll, "cv_init")
    if address is None:
        problems.append("cv_init is neither among the debug file's symbols nor exported")
    else:
        # addr2line finds the debug file through the link, beside the DLL.
        with tempfile.TemporaryDirectory() as directory:
            shutil.copy(dll, os.path.join(directory, os.path.basename(dll)))
            shutil.copy(debug_file, os.path.join(directory, os.path.basename(debug_file)))
            where = run(addr2line, "-f", "-e", os.path.join(directory, os.path.basename(dll)),
                        "0x" + address)
        if "cv_init" not in where or "CorvaneC.cpp:" not in where:
            problems.append("addr2line puts cv_init at %r" % where.strip())
        if pdb is not None and symbolizer is not None:
            # The PDB alone beside the DLL: what a Windows debugger has.
            with tempfile.TemporaryDirectory() as directory:
                shutil.copy(dll, os.path.join(directory, os.path.basename(dll)))
                shutil.copy(pdb, os.path.join(directory, os.path.basename(pdb)))
                from_pdb = run(symbolizer, "--obj=" + os.path.join(directory, os.path.basename(dll)),
                               "0x" + address)
            if "cv_init" not in from_pdb or "CorvaneC.cpp:" not in from_pdb:
                problems.append("with the PDB, llvm-symbolizer puts cv_init at %r"
                                % from_pdb.strip())

    if problems:
        print("\n".join(problems))
        return 1
    print("debug file %s: linked, CRC matches, cv_init at %s" % (debug_file, where.split()[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
