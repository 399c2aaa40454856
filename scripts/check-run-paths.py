#!/usr/bin/env python3
"""No binary or library of the project may load code from a directory its
user did not choose: every RPATH and RUNPATH entry must be an absolute path or
start with $ORIGIN. An empty entry (what CMake's padding "::::" is made of) or
a relative one means the current directory, so running a program inside an
unpacked attachment would load a libgcc_s.so.1 placed there.

Usage: check-run-paths.py [--install BUILD_DIR] [--deb PACKAGE.deb]... DIR...
  DIR          every ELF file below it is checked (a build tree, a prefix)
  --install B  `cmake --install B` into a temporary prefix, which is checked
  --deb P      the files of a Debian package, unpacked, are checked
"""
import os
import shutil
import subprocess
import sys
import tempfile


def elf_files(root):
    for directory, _, names in os.walk(root):
        for name in names:
            path = os.path.join(directory, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    yield path


def run_paths(path):
    """The RPATH and RUNPATH values of an ELF file, as readelf shows them."""
    out = subprocess.run(["readelf", "-d", "-W", path], capture_output=True, text=True).stdout
    values = []
    for line in out.splitlines():
        if "(RPATH)" in line or "(RUNPATH)" in line:
            values.append(line[line.index("[") + 1:line.rindex("]")])
    return values


def bad_entries(value):
    return [entry for entry in value.split(":")
            if entry == "" or not (entry.startswith("/") or entry.startswith("$ORIGIN"))]


def main(argv):
    if shutil.which("readelf") is None:
        print("SKIPPED: readelf (binutils) is not installed")
        return 0
    roots, installs, debs = [], [], []
    args = iter(argv)
    for arg in args:
        if arg == "--install":
            installs.append(next(args))
        elif arg == "--deb":
            debs.append(next(args))
        else:
            roots.append(arg)
    with tempfile.TemporaryDirectory() as work:
        for n, build in enumerate(installs):
            prefix = os.path.join(work, "install%d" % n)
            subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
            roots.append(prefix)
        for n, deb in enumerate(debs):
            unpacked = os.path.join(work, "deb%d" % n)
            subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
            roots.append(unpacked)
        failures, checked = [], 0
        for root in roots:
            for path in elf_files(root):
                checked += 1
                for value in run_paths(path):
                    if bad_entries(value):
                        failures.append("%s: run path [%s]" % (path, value))
    for failure in failures:
        print("FAIL", failure)
    print("%d ELF files checked, %d with a run path that names the current directory"
          % (checked, len(failures)))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
