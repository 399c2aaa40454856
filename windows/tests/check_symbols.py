#!/usr/bin/env python3
"""Checks the shipped CorvaneC.dll against its separate debug file.

Usage: check_symbols.py TOOL_PREFIX DLL DEBUG_FILE

TOOL_PREFIX is that of the MinGW binutils (x86_64-w64-mingw32). Fails when
the DLL still holds debug information, does not name DEBUG_FILE (by its
file name and CRC-32) in its .gnu_debuglink section, has no CodeView record
(the build id that crash dumps keep), or when addr2line, given the DLL
alone with the debug file beside it, cannot put cv_init in CorvaneC.cpp.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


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


def main():
    prefix, dll, debug_file = sys.argv[1:4]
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

    if not re.search(r"CodeView.*\n.*format RSDS signature [0-9a-f]{32}", run(objdump, "-p", dll)):
        problems.append("the DLL has no CodeView record (link with --build-id)")

    # The debug file keeps the symbol table the DLL no longer has.
    address = None
    for line in run(nm, debug_file).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == "cv_init":
            address = parts[0]
    if address is None:
        problems.append("cv_init is not among the debug file's symbols")
    else:
        # addr2line finds the debug file through the link, beside the DLL.
        with tempfile.TemporaryDirectory() as directory:
            shutil.copy(dll, os.path.join(directory, os.path.basename(dll)))
            shutil.copy(debug_file, os.path.join(directory, os.path.basename(debug_file)))
            where = run(addr2line, "-f", "-e", os.path.join(directory, os.path.basename(dll)),
                        "0x" + address)
        if "cv_init" not in where or "CorvaneC.cpp:" not in where:
            problems.append("addr2line puts cv_init at %r" % where.strip())

    if problems:
        print("\n".join(problems))
        return 1
    print("debug file %s: linked, CRC matches, cv_init at %s" % (debug_file, where.split()[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
