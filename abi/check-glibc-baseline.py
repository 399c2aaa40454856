#!/usr/bin/env python3
"""Checks that a built library loads on glibc 2.17 and later.

Usage: check-glibc-baseline.py [--self-contained] LIBRARY

Fails when the library asks for a GLIBC_ symbol version above 2.17, names a
needed library outside the ones every glibc system has, or takes a pthread_
function that glibc 2.17 has only in libpthread.so.0 from another file (an
older glibc's loader then refuses it: src/system/linux/LinkStub/README.md). With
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
                    "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1"}
CXX_RUNTIME = "libstdc++.so.6"
# The pthread functions that glibc 2.17's libc.so.6 has too (forwarding to
# libpthread.so.0); every other pthread_ function was in libpthread.so.0 only.
LIBC_PTHREAD_217 = {
    "pthread_attr_destroy", "pthread_attr_getdetachstate", "pthread_attr_getinheritsched",
    "pthread_attr_getschedparam", "pthread_attr_getschedpolicy", "pthread_attr_getscope",
    "pthread_attr_init", "pthread_attr_setdetachstate", "pthread_attr_setinheritsched",
    "pthread_attr_setschedparam", "pthread_attr_setschedpolicy", "pthread_attr_setscope",
    "pthread_cond_broadcast", "pthread_cond_destroy", "pthread_cond_init", "pthread_cond_signal",
    "pthread_cond_timedwait", "pthread_cond_wait", "pthread_condattr_destroy",
    "pthread_condattr_init", "pthread_equal", "pthread_exit", "pthread_getschedparam",
    "pthread_mutex_destroy", "pthread_mutex_init", "pthread_mutex_lock", "pthread_mutex_unlock",
    "pthread_self", "pthread_setcancelstate", "pthread_setcanceltype", "pthread_setschedparam",
}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def version_references(library, by_index=None):
    """{file: [version, ...]} from objdump -p's "Version References"; fills
    by_index with {version index: file}."""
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
        match = re.match(r"\s+0x[0-9a-f]+ 0x[0-9a-f]+ (\d+) (\S+)", line)
        if match and current:
            needs[current].append(match.group(2))
            if by_index is not None:
                by_index[int(match.group(1))] = current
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


def pthread_sources(library, by_index):
    """{pthread function: file its reference names}, from readelf's
    "name@VERSION (index)" entries of the undefined dynamic symbols."""
    sources = {}
    for line in run("readelf", "--dyn-syms", "-W", library).splitlines():
        match = re.search(r" UND (pthread_\w+)@\S+ \((\d+)\)", line)
        if match:
            sources[match.group(1)] = by_index.get(int(match.group(2)), "?")
    return sources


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

    by_index = {}
    references = version_references(library, by_index)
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
    for function, source in sorted(pthread_sources(library, by_index).items()):
        if function not in LIBC_PTHREAD_217 and source != "libpthread.so.0":
            problems.append("%s is taken from %s, not libpthread.so.0" % (function, source))

    for problem in problems:
        print("FAIL", problem)
    if not problems:
        print("%s: no glibc version above %d.%d%s" % (
            library, BASELINE[0], BASELINE[1],
            ", no C++ runtime needed" if self_contained else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
