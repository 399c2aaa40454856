#!/usr/bin/env bash
# The exported interface of the RelWithDebInfo build must match the committed
# baseline abi/libCorvaneLibShared.abi (see abi/check-abi.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target CorvaneLibShared
status=0
abi/check-abi.sh "$(readlink -f build/src/libCorvaneLibShared.so)" || status=$?
if [ $status -eq 77 ]; then
  echo "abidiff is required in CI (scripts/debian-packages.txt lists abigail-tools)"
  exit 1
fi
exit $status
