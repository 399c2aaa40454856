#!/usr/bin/env python3
"""The top README and the docs/ pages it leads to.

  check_front_readme.py links PROJECT_DIR
      every relative link of README.md and docs/*.md names a file that is there and, after '#',
      a heading of that file; every docs/ page is linked from README.md.
  check_front_readme.py examples PROJECT_DIR WORK_DIR C_COMPILER LIBRARY_DIR [MCS MONO]
      the README's C example and its C# one (with bindings/csharp/Corvane.cs) build warning-free
      and run against the built libCorvaneC: they start with the banner and end with status 0."""
import glob
import os
import re
import subprocess
import sys

FENCE = re.compile(r"^```")
LINK = re.compile(r"\]\(([^)\s]+)\)")


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def prose_lines(text):
    """The lines outside fenced code blocks."""
    inside = False
    for line in text.split("\n"):
        if FENCE.match(line):
            inside = not inside
        elif not inside:
            yield line


def anchors(text):
    """The anchors a Markdown renderer gives the headings: lower case, punctuation dropped,
    spaces as hyphens, a repeated one numbered."""
    seen = {}
    result = set()
    for line in prose_lines(text):
        heading = re.match(r"^#{1,6} (.*)$", line)
        if not heading:
            continue
        slug = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else "%s-%d" % (slug, count))
    return result


def check_links(project):
    pages = [os.path.join(project, "README.md")] + sorted(glob.glob(os.path.join(project, "docs", "*.md")))
    failures = []
    for page in pages:
        text = read(page)
        for line in prose_lines(text):
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue
                path, _, anchor = target.partition("#")
                file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                name = os.path.relpath(page, project)
                if not os.path.exists(file):
                    failures.append("%s: %s names no file" % (name, target))
                elif anchor and anchor not in anchors(read(file)):
                    failures.append("%s: %s names no heading of %s" % (name, target, os.path.relpath(file, project)))
    front = read(os.path.join(project, "README.md"))
    for page in pages[1:]:
        if "(docs/%s" % os.path.basename(page) not in front:
            failures.append("README.md does not link docs/%s" % os.path.basename(page))
    return failures


def code_block(text, language):
    found = re.search(r"^```%s\n(.*?)^```" % re.escape(language), text, re.S | re.M)
    return found.group(1) if found else None


def run(command, env=None):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def check_examples(project, work, compiler, library_dir, mcs=None, mono=None):
    front = read(os.path.join(project, "README.md"))
    env = dict(os.environ, LD_LIBRARY_PATH=library_dir)
    banner = "Corvane V"
    failures = []
    os.makedirs(work, exist_ok=True)

    c = code_block(front, "c")
    if c is None:
        return ["README.md shows no C example"]
    source, program = os.path.join(work, "readme_example.c"), os.path.join(work, "readme_example_c")
    with open(source, "w", encoding="utf-8") as file:
        file.write(c)
    status, output = run([compiler, "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror",
                          "-I" + os.path.join(project, "include"), source, "-o", program,
                          "-L" + library_dir, "-lCorvaneC"])
    if status != 0:
        failures.append("README.md's C example does not build:\n" + output)
    else:
        status, output = run([program], env)
        if status != 0 or not output.startswith(banner):
            failures.append("README.md's C example gave status %d:\n%s" % (status, output))

    csharp = code_block(front, "csharp")
    if csharp is None:
        failures.append("README.md shows no C# example")
    elif not mcs or not mono:
        print("SKIPPED: the C# example: no C# compiler and runtime (mono-mcs, mono)")
    else:
        source, program = os.path.join(work, "ReadmeExample.cs"), os.path.join(work, "ReadmeExample.exe")
        with open(source, "w", encoding="utf-8") as file:
            file.write(csharp)
        status, output = run([mcs, "-nologo", "-unsafe", "-warnaserror", "-out:" + program, source,
                              os.path.join(project, "bindings", "csharp", "Corvane.cs")])
        if status != 0:
            failures.append("README.md's C# example does not build:\n" + output)
        else:
            status, output = run([mono, program], env)
            if status != 0 or not output.startswith(banner):
                failures.append("README.md's C# example gave status %d:\n%s" % (status, output))
    return failures


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "links":
        failures = check_links(sys.argv[2])
    elif len(sys.argv) >= 6 and sys.argv[1] == "examples":
        failures = check_examples(*sys.argv[2:9])
    else:
        print(__doc__)
        return 2
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
