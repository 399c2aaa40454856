#!/usr/bin/env bash
# The whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer
# (any report fails, leaks included), then the concurrency test under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs="$(nproc)"

echo "--- ASan + UBSan: build and whole test suite"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

echo "--- TSan: 16 threads asking every query"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs" --target corvane-concurrency-test
# ThreadSanitizer needs the address layout it was built for; some kernels
# randomise mappings beyond it, so run without address randomisation.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
log=build-tsan/concurrency.log
status=0
CORVANE_CONCURRENCY_ROUNDS="${CORVANE_CONCURRENCY_ROUNDS:-2000}" \
  "${no_aslr[@]}" ctest --preset tsan --verbose >"$log" 2>&1 || status=$?
if [ $status -ne 0 ]; then tail -n 100 "$log"; exit $status; fi
grep -E 'threads x|Test +#' "$log"
