#!/usr/bin/env python3
"""Writes the notices of the third-party code that a library file carries.

Usage:
    third_party_notices.py windows OUTPUT MINGW_W64_COPYRIGHT GCC_COPYRIGHT GPL_3
    third_party_notices.py linux OUTPUT GCC_COPYRIGHT

The texts are taken from the copyright files of the Debian packages the
code comes from (/usr/share/doc/<package>/copyright), so that they are those
of the very runtime that was linked in:

  windows  CorvaneC.dll links statically the GCC runtime (libstdc++, libgcc:
           GPL 3 with the GCC Runtime Library Exception) and the mingw-w64
           runtime's start-up and support code (no winpthreads: the
           win32-threads flavour of the GCC runtime needs none). The GPL's text is
           appended, since Windows has no copy of it.
  linux    libCorvaneC.so.1 links libstdc++ and parts of libgcc statically;
           the text goes after the project's own licence in the Debian
           package's copyright file, which names Debian's copy of the GPL.

Exits with 1, saying which, when an input file is missing or lacks a part.
"""
import sys


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as error:
        sys.exit("third_party_notices.py: cannot read %s: %s" % (path, error.strerror))


def between(text, start, end, path):
    """The lines of `text` from the one starting with `start` up to, not
    including, the first one after it starting with `end`."""
    lines = text.splitlines()
    for first, line in enumerate(lines):
        if line.startswith(start):
            break
    else:
        sys.exit("third_party_notices.py: %s has no line starting %r" % (path, start))
    for last in range(first + 1, len(lines)):
        if lines[last].startswith(end):
            return "\n".join(lines[first:last]).strip() + "\n"
    sys.exit("third_party_notices.py: %s has no line starting %r after %r" % (path, end, start))


def gcc_runtime(path):
    """The GCC copyright statement with the list of runtime libraries under
    the exception, and the exception's text."""
    text = read(path)
    statement = between(text, "GCC is Copyright", "The libbacktrace library", path)
    exception = between(text, "GCC RUNTIME LIBRARY EXCEPTION", "libquadmath/", path)
    return statement + "\n\n" + exception


def paragraphs(text):
    """The paragraphs of a machine-readable copyright file (copyright-format
    1.0), each as its lines."""
    found, current = [], []
    for line in text.splitlines():
        if line.strip() == "":
            if current:
                found.append(current)
            current = []
        else:
            current.append(line)
    if current:
        found.append(current)
    return found


def field(paragraph, name):
    """The first line's value of the field `name`, with its continuation
    lines for Files."""
    for i, line in enumerate(paragraph):
        if line.startswith(name + ":"):
            value = [line[len(name) + 1:].strip()]
            if name == "Files":
                for more in paragraph[i + 1:]:
                    if not more.startswith((" ", "\t")):
                        break
                    value.append(more.strip())
            return " ".join(value)
    return None


def has_licence_text(paragraph):
    """Whether lines follow the paragraph's License field (its text)."""
    for i, line in enumerate(paragraph):
        if line.startswith("License:"):
            return any(more.startswith((" ", "\t")) for more in paragraph[i + 1:])
    return False


def mingw_w64(path):
    """The paragraphs of the mingw-w64 code in a MinGW DLL: the runtime's
    own (Files: *, and the start-up code), each followed by the licence
    texts they name."""
    text = read(path)
    chosen, licences = [], []
    standalone = {}
    for paragraph in paragraphs(text):
        files = field(paragraph, "Files")
        licence = field(paragraph, "License")
        if files is None:
            if licence is not None and len(paragraph) > 1:
                standalone[licence] = paragraph
            continue
        if files == "*" or files.startswith("mingw-w64-crt/crt/*"):
            chosen.append(paragraph)
            # A licence whose text is not in the paragraph itself is given
            # in a paragraph of its own further on.
            if licence is not None and not has_licence_text(paragraph) and licence not in licences:
                licences.append(licence)
    if not any((field(p, "Files") or "").startswith("mingw-w64-crt/crt/*") for p in chosen):
        sys.exit("third_party_notices.py: %s does not describe the start-up code" % path)
    for licence in licences:
        if licence not in standalone:
            sys.exit("third_party_notices.py: %s has no text of the licence %r" % (path, licence))
        chosen.append(standalone[licence])
    return "\n\n".join("\n".join(p) for p in chosen) + "\n"


RULE = "=" * 76 + "\n"


def windows(output, mingw_copyright, gcc_copyright, gpl):
    text = (
        "Third-party notices for CorvaneC.dll\n" + RULE + "\n"
        "CorvaneC.dll is CorvaneLib (see LICENSE) linked with parts of the\n"
        "following runtimes, as the MinGW-w64 toolchain of Debian builds it:\n\n"
        "  1. The GCC runtime libraries libstdc++ and libgcc: the GNU General\n"
        "     Public License, version 3, with the GCC Runtime Library Exception,\n"
        "     version 3.1 (the licence's text is in part 3).\n"
        "  2. The mingw-w64 runtime: its start-up code and its support library.\n\n"
        "The texts below are those of the copyright files of Debian's packages\n"
        "of those libraries (gcc-mingw-w64-base, mingw-w64-x86-64-dev).\n\n"
        + RULE + "1. The GCC runtime libraries (libstdc++, libgcc)\n" + RULE + "\n"
        + gcc_runtime(gcc_copyright) + "\n"
        + RULE + "2. The mingw-w64 runtime\n" + RULE + "\n"
        + mingw_w64(mingw_copyright) + "\n"
        + RULE + "3. The GNU General Public License, version 3\n" + RULE + "\n"
        + read(gpl))
    with open(output, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


def linux(output, gcc_copyright):
    text = (
        "libCorvaneC.so.1 contains parts of the GNU C++ library (libstdc++) and\n"
        "of libgcc, linked statically, which are licensed under the GNU General\n"
        "Public License, version 3, with the GCC Runtime Library Exception,\n"
        "version 3.1. On Debian systems, the complete text of the GNU General\n"
        "Public License version 3 is in `/usr/share/common-licenses/GPL-3'.\n"
        "The following is reproduced from the copyright file of Debian's\n"
        "package of that static library:\n\n"
        + gcc_runtime(gcc_copyright))
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "windows":
        windows(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "linux":
        linux(*sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
