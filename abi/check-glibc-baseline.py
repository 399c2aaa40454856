#!/usr/bin/env python3
"""Checks that a built library loads on glibc 2.17 and later.

Usage: check-glibc-baseline.py [--self-contained] LIBRARY

Fails when the library asks for a GLIBC_ symbol version above 2.17, names a
needed library outside the ones every glibc system has, or calls pthread_
functions without naming libpthread.so.0 (where most of them live before
glibc 2.34: without it such a library fails to load in a host that does not
bring libpthread itself). With
--self-contained (libCorvaneC), any GLIBCXX_ or CXXABI_ need fails too, and
libstdc++ may not be needed; without it (libCorvaneLibShared, whose records
hold standard containers) libstdc++.so.6 is allowed.

Prints the versions the library needs from each file, as `objdump -p` lists
them, and the symbols behind any version that fails.
"""
import re
import subprocess
import sys

BASELINE = (2, 17)
# The C library's parts. ld-linux-x86-64.so.2 is the dynamic loader itself,
# there in every dynamically linked process: a shared library with
# thread-local variables names it for __tls_get_addr (GLIBC_2.3).
SYSTEM_LIBRARIES = {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "libgcc_s.so.1",
                    "ld-linux-x86-64.so.2"}
CXX_RUNTIME = "libstdc++.so.6"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def version_references(library):
    """{file: [version, ...]} from objdump -p's "Version References"."""
    needs = {}
    current = None
    in_section = False
    for line in run("objdump", "-p", library).splitlines():
        if line.startswith("Version References:"):
            in_section = True
            continue
        if not in_section:
            continue
        match = re.match(r"\s+required from (\S+):", line)
        if match:
            current = match.group(1)
            needs[current] = []
            continue
        match = re.match(r"\s+0x[0-9a-f]+ 0x[0-9a-f]+ \d+ (\S+)", line)
        if match and current:
            needs[current].append(match.group(1))
            continue
        if line.strip() and not line.startswith(" "):
            break
    return needs


def symbols_of_version(library, version):
    names = []
    for line in run("objdump", "-T", library).splitlines():
        if "*UND*" in line and re.search(r"\(?%s\)?\s" % re.escape(version), line):
            names.append(line.split()[-1])
    return sorted(names)


def pthread_functions(library):
    return sorted(line.split()[-1] for line in run("objdump", "-T", library).splitlines()
                  if "*UND*" in line and line.split()[-1].startswith("pthread_"))


def needed(library):
    return [line[line.index("[") + 1:line.rindex("]")]
            for line in run("readelf", "-d", library).splitlines()
            if "(NEEDED)" in line and "[" in line]


def glibc_number(version):
    match = re.fullmatch(r"GLIBC_(\d+)\.(\d+)(?:\.(\d+))?", version)
    return (int(match.group(1)), int(match.group(2))) if match else None


def main():
    args = sys.argv[1:]
    self_contained = "--self-contained" in args
    args = [a for a in args if a != "--self-contained"]
    if len(args) != 1:
        print(__doc__)
        return 2
    library = args[0]
    problems = []

    references = version_references(library)
    for source, versions in sorted(references.items()):
        print("%s needs from %s: %s" % (library, source, " ".join(versions)))
        for version in versions:
            number = glibc_number(version)
            too_new = number is not None and number > BASELINE
            cxx = version.startswith(("GLIBCXX_", "CXXABI_"))
            if too_new or (self_contained and cxx):
                problems.append("%s (%s): %s" % (version, source,
                                                 ", ".join(symbols_of_version(library, version))))

    allowed = set(SYSTEM_LIBRARIES)
    if not self_contained:
        allowed.add(CXX_RUNTIME)
    libraries = needed(library)
    print("%s NEEDED: %s" % (library, " ".join(libraries)))
    for name in libraries:
        if name not in allowed:
            problems.append("needs %s" % name)
    pthread = pthread_functions(library)
    if pthread and "libpthread.so.0" not in libraries:
        problems.append("calls %s but does not name libpthread.so.0" % ", ".join(pthread))

    for problem in problems:
        print("FAIL", problem)
    if not problems:
        print("%s: no glibc version above %d.%d%s" % (
            library, BASELINE[0], BASELINE[1],
            ", no C++ runtime needed" if self_contained else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
