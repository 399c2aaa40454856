#!/usr/bin/env bash
# Side by side: the benchmark suite of another commit (the first argument,
# e.g. a commit before a change) and of this tree, built alike and run in
# turns, so that a slow moment of this shared machine falls on both. Prints
# each benchmark's median over all turns for both builds and their ratio
# (this tree over the other). Extra arguments go to both benchmark programs,
# e.g. --benchmark_filter=Entry/.
#   BENCH_ROUNDS (default 5): turns of each build; BENCH_MIN_TIME per run.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/bench-compare.sh COMMIT [benchmark options]" >&2
  exit 2
fi
other="$(git rev-parse --short "$1")"
shift
bash scripts/install-deps.sh

work="$(mktemp -d /tmp/corvane-bench-compare-XXXXXX)"
trap 'git worktree remove --force "$work/tree" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
git worktree add --detach "$work/tree" "$other" >/dev/null
for side in "$work/tree" "$PWD"; do
  cmake -S "$side" -B "$side/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$side/build-bench" --target corvane-bench >/dev/null
done

rounds="${BENCH_ROUNDS:-5}"
for round in $(seq "$rounds"); do
  for side in other this; do
    if [ "$side" = other ]; then binary="$work/tree/build-bench/bench/corvane-bench"
    else binary="$PWD/build-bench/bench/corvane-bench"; fi
    "$binary" --benchmark_repetitions=3 --benchmark_min_time="${BENCH_MIN_TIME:-0.05}" \
      --benchmark_out="$work/$side-$round.json" --benchmark_out_format=json "$@" >/dev/null 2>&1
  done
done

python3 - "$work" "$rounds" "$other" <<'PY'
import json, statistics, sys, pathlib
work, rounds, other = pathlib.Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def times(side):
    found = {}
    for r in range(1, rounds + 1):
        path = work / f"{side}-{r}.json"
        if not path.exists() or path.stat().st_size == 0:
            continue  # nothing matched the filter in that build
        for b in json.loads(path.read_text())["benchmarks"]:
            if b.get("run_type") == "aggregate":
                continue
            found.setdefault(b["run_name"], []).append(b["cpu_time"])
    return found
a, b = times("other"), times("this")
print(f"{'benchmark':60} {other:>10} {'this':>10} {'ratio':>7}   (median CPU time, ns)")
for name in sorted(set(a) & set(b)):
    x, y = statistics.median(a[name]), statistics.median(b[name])
    print(f"{name:60} {x:10.0f} {y:10.0f} {y / x:7.3f}")
PY
