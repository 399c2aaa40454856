#!/usr/bin/env python3
"""Checks the dynamic symbol table and SONAME of the built shared library.

Usage: check_exports.py LIBRARY

Fails when a name a host links against is missing, when anything outside the
library's own namespace and record base is exported, or when a plain
(unmangled, C-style) entry point is exported.
"""
import subprocess
import sys

REQUIRED = [
    "CorvaneLib::CV_Init()",
    "CorvaneLib::get_is_wine()",
    "CorvaneLib::get_is_linux()",
    "CorvaneLib::get_is_docked()",
    "CorvaneLib::get_cpu_info()",
    "CorvaneLib::get_device_info()",
    "CorvaneLib::get_os_version()",
    "CorvaneLib::get_battery_status()",
    "CorvaneLib::get_dock_signals()",
    "CorvaneLib::DockWatch::open()",
    "CorvaneLib::DockWatch::fd() const",
    "CorvaneLib::DockWatch::check(CorvaneLib::FDockSignals&)",
    "CorvaneLib::DockWatch::~DockWatch()",
    "CorvaneLib::version::ToString()",
    "CorvaneLib::get_machine_report()",
    "CorvaneLib::set_console_sink(void (*)(void*, CorvaneLib::EConsoleStream, char const*, "
    "unsigned long), void*)",
    "CorvaneLib::PlatformUtilities",
    "CorvaneLib::force_detect_wine",
    "CorvaneLib::IPlatformUtilities::GetInstance()",
    "CorvaneLib::WineUtilities::is_wine_present()",
    "CorvaneLib::WineUtilities::force_detect_wine_presence()",
    "CorvaneLib::WineUtilities::get_cpu_info()",
    "CorvaneLib::WineUtilities::get_battery_status()",
    "CorvaneLib::WineUtilities::get_linux_info()",
    "CorvaneLib::Utilities::DebugPrint(CorvaneLib::FString const&, bool)",
    "CorvaneLib::Utilities::DebugPrint(char const*, bool)",
    "CorvaneLib::Utilities::DebugPrint(wchar_t const*, bool)",
    "typeinfo for CorvaneLib::IPlatformUtilities",
    "typeinfo for CorvaneLib::UnixUtilities",
    "typeinfo for CorvaneLib::LinuxUtilities",
    "vtable for CorvaneLib::IPlatformUtilities",
    "vtable for CorvaneLib::UnixUtilities",
    "vtable for CorvaneLib::LinuxUtilities",
]

ALLOWED_PREFIXES = (
    "CorvaneLib::",
    "CorvaneStruct",
    "typeinfo for CorvaneLib::",
    "typeinfo name for CorvaneLib::",
    "vtable for CorvaneLib::",
    "typeinfo for CorvaneStruct",
    "typeinfo name for CorvaneStruct",
    "vtable for CorvaneStruct",
)

SONAME = "libCorvaneLibShared.so.2"


def defined_symbols(library, demangle):
    """Names of the defined dynamic symbols, one per line of nm's output."""
    command = ["nm", "-D", "--defined-only"] + (["-C"] if demangle else []) + [library]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    names = []
    for line in output.splitlines():
        # "ADDRESS TYPE NAME", where a demangled NAME may contain spaces.
        parts = line.split(None, 2)
        if len(parts) == 3:
            names.append(parts[2].split("@")[0])  # drop a symbol version, if any
    return names


def soname(library):
    output = subprocess.run(["readelf", "-d", library], check=True, capture_output=True,
                            text=True).stdout
    for line in output.splitlines():
        if "(SONAME)" in line and "[" in line:
            return line[line.index("[") + 1:line.rindex("]")]
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    library = sys.argv[1]
    problems = []

    demangled = set(defined_symbols(library, demangle=True))
    for name in REQUIRED:
        if name not in demangled:
            problems.append("missing export: " + name)
    for name in sorted(demangled):
        if not name.startswith(ALLOWED_PREFIXES):
            problems.append("unexpected export: " + name)
    for name in defined_symbols(library, demangle=False):
        if not name.startswith("_Z"):
            problems.append("plain (unmangled) export: " + name)

    found = soname(library)
    if found != SONAME:
        problems.append("SONAME is %r, expected %r" % (found, SONAME))

    for problem in problems:
        print(problem)
    if not problems:
        print("%d exports checked, SONAME %s" % (len(demangled), found))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
