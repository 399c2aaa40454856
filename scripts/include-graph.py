#!/usr/bin/env python3
"""The include picture of the library's sources, floor by floor.

A unit is a header with the sources that implement it (a source whose first
include is "Dir/Name.h" belongs to that header, whichever system's side it
is); a source implementing no header is a unit of its own. A unit's floor is
one above the highest unit it includes. Includes are resolved against src/,
include/CorvaneLib/ and the including file's own folder; system headers and
third-party headers are left out.

Prints every floor with its units and what each includes, then every cycle
(a group of units that reach each other), and exits 1 when there is one.

    scripts/include-graph.py [REPO]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    src = os.path.join(repo, "src")
    public = os.path.join(repo, "include", "CorvaneLib")
    roots = [src, public]

    files = []
    for root in roots:
        for folder, _, names in os.walk(root):
            for name in names:
                if name.endswith((".h", ".cpp")) and "LinkStub" not in folder:
                    files.append(os.path.join(folder, name))

    def resolve(including, name):
        for base in [os.path.dirname(including)] + roots:
            path = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(path):
                return path
        return None

    def label(path):
        for root, shown in ((src, ""), (public, "include/")):
            if path.startswith(root + os.sep):
                return shown + os.path.relpath(path, root)
        return path

    includes = {}
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        found = [resolve(path, name) for name in INCLUDE.findall(text)]
        includes[path] = [p for p in found if p is not None]

    # Each file's unit: a header is its own; a source belongs to the header it
    # includes first when that header has its name, else it stands alone.
    unit = {}
    for path in files:
        if path.endswith(".h"):
            unit[path] = label(path)
    for path in files:
        if path.endswith(".cpp"):
            first = includes[path][0] if includes[path] else None
            stem = os.path.splitext(os.path.basename(path))[0]
            if first is not None and os.path.splitext(os.path.basename(first))[0] == stem:
                unit[path] = unit[first]
            else:
                unit[path] = label(path)

    edges = {}
    for path in files:
        edges.setdefault(unit[path], set())
        for target in includes[path]:
            if unit[target] != unit[path]:
                edges[unit[path]].add(unit[target])

    # Strongly connected groups (Tarjan), then floors over the condensed graph.
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    group_of = {v: i for i, g in enumerate(groups) for v in g}

    floor = {}

    def floor_of(i):
        if i not in floor:
            floor[i] = 0
            below = {group_of[w] for v in groups[i] for w in edges[v]} - {i}
            floor[i] = 1 + max((floor_of(j) for j in below), default=-1)
        return floor[i]

    for i in range(len(groups)):
        floor_of(i)
    for level in range(max(floor.values(), default=-1) + 1):
        print(f"floor {level}:")
        for i in sorted(i for i in floor if floor[i] == level):
            for v in groups[i]:
                print(f"  {v}" + (f" -> {', '.join(sorted(edges[v]))}" if edges[v] else ""))

    cycles = [g for g in groups if len(g) > 1]
    back = sum(1 for g in cycles for v in g for w in edges[v] if w in g)
    print(f"{len(edges)} units on {len(set(floor.values()))} floors; "
          f"{len(cycles)} cycles, {back} includes inside them")
    for g in cycles:
        print("cycle: " + " <-> ".join(g))
    return 1 if cycles else 0


if __name__ == "__main__":
    sys.exit(main())
