#!/usr/bin/env bash
# Compares the exported interface of a built libCorvaneLibShared.so with the
# committed baseline. Any reported change fails: an incompatible one (abidiff
# status bit 8) breaks compiled hosts, and a compatible-looking one (bit 4)
# such as a new data member in a record's padding still changes what hosts
# see, so the baseline must be updated on purpose with
# scripts/update-abi-baseline.sh.
# Usage: check-abi.sh LIBRARY [BASELINE]. Exit 77 when abidiff is missing.
set -uo pipefail
library="$1"
baseline="${2:-$(dirname "$0")/libCorvaneLibShared.abi}"

if ! command -v abidiff >/dev/null; then
  echo "abidiff (Debian package abigail-tools) is not installed: ABI check skipped"
  exit 77
fi

abidiff --no-show-locs --exported-interfaces-only "$baseline" "$library"
status=$?
if [ $status -eq 0 ]; then
  echo "ABI of $library matches $baseline"
  exit 0
fi
if [ $((status & 3)) -ne 0 ]; then
  echo "abidiff could not compare the files (status $status)"
  exit 1
fi
if [ $((status & 8)) -ne 0 ]; then
  echo "INCOMPATIBLE ABI change (abidiff status $status): hosts built against the baseline break."
else
  echo "ABI change (abidiff status $status)."
fi
echo "If the change is intended, run scripts/update-abi-baseline.sh and commit abi/libCorvaneLibShared.abi."
exit 1
