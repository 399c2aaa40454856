#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time from its seeds and saved regressions. A crash, sanitizer report
# or broken invariant fails the step; the input that caused it is left in
# build-fuzz/artifacts/ to be added to fuzz/regressions/<target>/ with the fix.
# FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${FUZZ_SECONDS:-60}"
targets=(cpuinfo os-release battery-lines battery-tree input-devices json-writer windows-records smbios
  privacy edid power-supply-names display-paths)

CXX=clang++ cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=()
summary=()
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  artifacts="build-fuzz/artifacts/$target"
  log="build-fuzz/fuzz-$target.log"
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  echo "--- fuzz-$target for ${seconds}s"
  status=0
  # -close_fd_mask=3: the target's own stdout and stderr (the library's parse
  # messages, once per input) go nowhere; libFuzzer's report is kept.
  "build-fuzz/fuzz/fuzz-$target" -max_total_time="$seconds" -close_fd_mask=3 \
    -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$artifacts/" \
    "$corpus" "fuzz/seeds/$target" "fuzz/regressions/$target" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)"
  features="$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)"
  summary+=("$(printf '%-14s executions %10s   cov %5s   ft %6s   status %s' \
    "$target" "${runs:-?}" "${cov:-?}" "${features:-?}" "$status")")
  if [ $status -ne 0 ]; then
    failed+=("$target")
    grep -E -A40 'ERROR|deadly signal|invariant broken|Test unit written' "$log" | head -n 80 || tail -n 60 "$log"
  fi
done

echo "--- fuzz summary (${seconds}s per target)"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}; inputs in build-fuzz/artifacts/"
  exit 1
fi
