#!/usr/bin/env python3
"""Checks the dynamic symbol table, SONAME and dependencies of libCorvaneC.

Usage: check_c_exports.py LIBRARY

Fails when a function of corvane.h is not exported, when anything else is
(a C++ name, a standard-library template, a plain helper), or when the
SONAME is not the one hosts rely on, or when it needs the C++ library or
its runtime: libCorvaneC is one self-contained file (the glibc versions and
the rest of its needs: abi/check-glibc-baseline.py).
"""
import subprocess
import sys

FUNCTIONS = {
    "cv_init", "cv_version", "cv_is_linux", "cv_is_wine", "cv_is_docked", "cv_get_device",
    "cv_get_battery", "cv_get_cpu", "cv_cpu_has_flag", "cv_cpu_flags", "cv_get_os",
    "cv_get_dock_signals", "cv_set_console_sink", "cv_machine_report", "cv_watch_open",
    "cv_watch_fd", "cv_watch_check", "cv_watch_close", "cv_get_hardware",
    "cv_get_controllers",
}

SONAME = "libCorvaneC.so.1"
# Inside libCorvaneC, not beside it.
NOT_NEEDED = ("libCorvaneLibShared.so.2", "libstdc++.so.6")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def defined_symbols(library):
    """(name, type) of each defined dynamic symbol."""
    symbols = []
    for line in run("nm", "-D", "--defined-only", library).splitlines():
        parts = line.split()
        if len(parts) == 3:
            symbols.append((parts[2].split("@")[0], parts[1]))
    return symbols


def dynamic_entries(library, tag):
    values = []
    for line in run("readelf", "-d", library).splitlines():
        if "(%s)" % tag in line and "[" in line:
            values.append(line[line.index("[") + 1:line.rindex("]")])
    return values


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    library = sys.argv[1]
    problems = []

    symbols = defined_symbols(library)
    names = {name for name, _ in symbols}
    for name in sorted(FUNCTIONS - names):
        problems.append("missing export: " + name)
    for name, kind in sorted(symbols):
        if name not in FUNCTIONS:
            problems.append("unexpected export: %s (%s)" % (name, kind))
        elif kind != "T":
            problems.append("%s is not a function (nm type %s)" % (name, kind))

    sonames = dynamic_entries(library, "SONAME")
    if sonames != [SONAME]:
        problems.append("SONAME is %r, expected %r" % (sonames, SONAME))
    for name in NOT_NEEDED:
        if name in dynamic_entries(library, "NEEDED"):
            problems.append("needs " + name)

    for problem in problems:
        print(problem)
    if not problems:
        print("%d exports checked, SONAME %s, needs none of %s" % (len(names), SONAME,
                                                                  ", ".join(NOT_NEEDED)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
