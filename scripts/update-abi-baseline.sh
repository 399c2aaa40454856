#!/usr/bin/env bash
# Rewrites abi/libCorvaneLibShared.abi from a fresh RelWithDebInfo build: the
# exported functions and variables and the types they reach, so changes of
# the library's hidden internals leave it alone. Run
# it only when a change of the exported interface is intended, and commit
# the result with that change.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target CorvaneLibShared
abidw --no-show-locs --no-comp-dir-path --no-corpus-path --exported-interfaces-only \
  --out-file abi/libCorvaneLibShared.abi "$(readlink -f build/src/libCorvaneLibShared.so)"
echo "abi/libCorvaneLibShared.abi updated; review 'git diff --stat abi/' and commit it."
