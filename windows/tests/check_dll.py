#!/usr/bin/env python3
"""Checks the export and import tables of CorvaneC.dll with objdump -p.

Usage: check_dll.py OBJDUMP DLL CORVANE_H [VERSION]

Fails when the DLL exports anything but the functions corvane.h declares
(CV_API), misses one of them, or imports from a DLL that Windows itself does
not ship (a MinGW runtime DLL such as libstdc++-6.dll, libgcc_s_seh-1.dll or
libwinpthread-1.dll would have to be shipped beside it), or imports one of
the functions an anti-cheat's allow-list questions; with VERSION, also
when its version resource does not give that FileVersion, or lacks the
CompanyName and LegalCopyright that Windows shows in the file's properties.
"""
import re
import subprocess
import sys

# DLLs of Windows itself (and of Wine, which provides the same).
SYSTEM_DLLS = {
    "kernel32.dll", "msvcrt.dll", "advapi32.dll", "user32.dll", "ntdll.dll", "setupapi.dll",
    "hid.dll", "cfgmgr32.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "powrprof.dll",
    "ucrtbase.dll", "bcrypt.dll",
}


# Functions the library never calls, which anti-cheat allow-lists question in
# a game's modules: setting the clock, reading or writing another thread's
# registers, suspending a thread, opening another process, changing the
# protection of memory pages. winpthreads and the MinGW runtime's
# pseudo-relocation patcher brought them in.
QUESTIONED_IMPORTS = {
    "SetSystemTime", "SetThreadContext", "GetThreadContext", "SuspendThread", "OpenProcess",
    "VirtualProtect",
}


def declared_functions(header):
    text = open(header, encoding="utf-8").read()
    return set(re.findall(r"^CV_API\s+[^(]*?\b(cv_\w+)\s*\(", text, re.MULTILINE))


def tables(objdump, dll):
    dump = subprocess.run([objdump, "-p", dll], check=True, capture_output=True,
                          text=True).stdout
    imports = {m.lower() for m in re.findall(r"^\s*DLL Name: (\S+)", dump, re.MULTILINE)}
    # Each DLL's functions: "<vma>  <hint>  <name>" lines up to a blank one.
    functions = {}
    dll_name = None
    for line in dump.splitlines():
        named = re.match(r"^\s*DLL Name: (\S+)", line)
        if named:
            dll_name = named.group(1).lower()
            continue
        if dll_name is None:
            continue
        entry = re.match(r"^\s*[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
        if entry:
            functions.setdefault(entry.group(1), dll_name)
        elif not line.strip():
            dll_name = None
    exports = set()
    in_names = False
    for line in dump.splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            in_names = True
            continue
        if in_names:
            match = re.match(r"^\s*\[\s*\d+\]\s+(\S+)", line)
            if not match:
                in_names = False
                continue
            exports.add(match.group(1))
    return exports, imports, functions


def resource_string(dll, name):
    """The string `name` of the version resource (UTF-16), or None."""
    data = open(dll, "rb").read()
    key = name.encode("utf-16-le") + b"\0\0"
    at = data.find(key)
    if at < 0:
        return None
    at += len(key)
    at += (-at) % 4  # the value starts on a 32-bit boundary
    end = data.find(b"\0\0", at)
    while end >= 0 and (end - at) % 2:
        end = data.find(b"\0\0", end + 1)
    return data[at:end].decode("utf-16-le") if end >= 0 else None


def main():
    objdump, dll, header = sys.argv[1:4]
    version = sys.argv[4] if len(sys.argv) > 4 else None
    expected = declared_functions(header)
    exports, imports, functions = tables(objdump, dll)
    problems = []
    if len(expected) < 10:
        problems.append("found only %d functions in %s" % (len(expected), header))
    for name in sorted(expected - exports):
        problems.append("not exported: " + name)
    for name in sorted(exports - expected):
        problems.append("exported but not in corvane.h: " + name)
    for name in sorted(imports - SYSTEM_DLLS):
        problems.append("imports from a DLL Windows does not ship: " + name)
    if len(functions) < 10:
        problems.append("found only %d imported functions" % len(functions))
    for name in sorted(QUESTIONED_IMPORTS & set(functions)):
        problems.append("imports %s from %s, which anti-cheat allow-lists question"
                        % (name, functions[name]))
    if version is not None:
        if resource_string(dll, "FileVersion") != version:
            problems.append("version resource: FileVersion %r, not %r"
                            % (resource_string(dll, "FileVersion"), version))
        if resource_string(dll, "CompanyName") != "The CorvaneLib developers":
            problems.append("version resource: CompanyName %r"
                            % resource_string(dll, "CompanyName"))
        copyright_text = resource_string(dll, "LegalCopyright") or ""
        if not copyright_text.startswith("Copyright (c) "):
            problems.append("version resource: LegalCopyright %r" % copyright_text)
    if problems:
        print("\n".join(problems))
        return 1
    print("exports: %s\nimports: %s" % (" ".join(sorted(exports)), " ".join(sorted(imports))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
