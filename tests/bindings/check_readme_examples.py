#!/usr/bin/env python3
"""Each binding's README shows its first example as CI runs it: the file, verbatim, in a code
block. Usage: check_readme_examples.py BINDINGS_DIR"""
import os
import sys

EXAMPLES = {"python": "examples/first.py", "rust": "examples/first.rs",
            "node": "examples/first.js", "csharp": "examples/First.cs"}

failed = False
for binding, example in EXAMPLES.items():
    folder = os.path.join(sys.argv[1], binding)
    with open(os.path.join(folder, example), encoding="utf-8") as file:
        code = file.read()
    with open(os.path.join(folder, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    if "```" not in readme or ("\n" + code + "```") not in readme:
        print("%s/README.md does not show %s as it is" % (binding, example))
        failed = True
sys.exit(1 if failed else 0)
