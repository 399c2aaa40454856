#!/usr/bin/env python3
"""Prints the ratios of a corvane-bench JSON report: each query's median CPU
time over the median of the bare read of the same files (or of SDL), against
the targets, and the heap allocations per call."""
import json
import sys

# (case, numerator, denominator, target ratio)
RATIO_TARGETS = [
    ("CpuInfoReader/real", "query", "bare", 1.10),
    ("CpuInfoReader/blocks:4", "query", "bare", 5.0),
    ("CpuInfoReader/blocks:16", "query", "bare", 5.0),
    ("CpuInfoReader/blocks:64", "query", "bare", 5.0),
    ("CpuInfoReader/blocks:256", "query", "bare", 5.0),
    ("OsReleaseReader/real", "query", "bare", 1.5),
    ("OsReleaseReader/ubuntu-24.04", "query", "bare", 1.5),
    ("OsReleaseReader/fedora-42", "query", "bare", 1.5),
    ("OsReleaseReader/steamos-3.7.16", "query", "bare", 1.5),
    ("BatteryReader/BAT0", "query", "bare", 1.15),
    ("BatteryReader/BAT9", "query", "bare", 1.15),
    ("BatteryReader/deck", "query", "bare", 1.15),
    ("BatteryReader/none", "query", "bare", None),
    ("BatteryReader/real", "query", "bare", 1.15),
    ("BatteryReader/none", "overlay-query", "sdl", 1.0),
    ("BatteryReader/BAT0", "overlay-query", "sdl", 1.0),
    ("BatteryReader/BAT9", "overlay-query", "sdl", 1.0),
    ("BatteryReader/deck", "overlay-query", "sdl", 1.0),
    ("BatteryReader/real", "query", "sdl", 1.0),
    ("DrmReader/steam-deck-docked-dp-mst", "query", "bare", 1.3),
    ("DrmReader/steam-deck-handheld", "query", "bare", 1.3),
    ("DrmReader/dp-64", "query", "bare", 1.3),
    ("DrmReader/real", "query", "bare", 1.3),
    ("DmiReader/steam-deck-lcd", "query", "bare", 1.3),
    ("DmiReader/real", "query", "bare", 1.3),
    # The public entry points: what a host pays, on the real files and on the
    # readers' fixtures shown at the real paths.
    ("Entry/get_cpu_info", "query", "bare", 1.05),
    ("Entry/get_cpu_info/blocks:4", "query", "bare", 6.5),
    ("Entry/get_cpu_info/blocks:16", "query", "bare", 6.5),
    ("Entry/get_cpu_info/blocks:64", "query", "bare", 6.5),
    ("Entry/get_cpu_info/blocks:256", "query", "bare", 6.5),
    ("Entry/get_os_version", "query", "bare", 1.5),
    ("Entry/get_os_version/ubuntu-24.04", "query", "bare", 1.5),
    ("Entry/get_os_version/fedora-42", "query", "bare", 1.5),
    ("Entry/get_os_version/steamos-3.7.16", "query", "bare", 1.5),
    ("Entry/get_battery_status", "query", "bare", 1.35),
    ("Entry/get_battery_status/BAT0", "query", "bare", 1.35),
    ("Entry/get_battery_status/BAT9", "query", "bare", 1.35),
    ("Entry/get_battery_status/none", "query", "bare", None),
    ("Entry/get_device_info", "query", "bare", 1.05),
    # The bare read of every file get_is_docked() needs, each once: the
    # battery, /proc/cpuinfo, /sys/class/drm, the input devices.
    ("Entry/get_is_docked/docked-deck", "query", "bare", 1.3),
    # The hardware record on the same machine, beside its files each read once.
    ("Entry/get_is_docked/docked-deck", "hardware", "hardware-bare", 1.10),
    # The controllers record on the same machine, beside its files each read once.
    ("Entry/get_is_docked/docked-deck", "controllers", "controllers-bare", 1.10),
    ("InputDevicesReader/steam-deck-docked", "query", "bare", 1.3),
    ("InputDevicesReader/real", "query", "bare", 1.3),
    # The report re-reads every file and writes them into its JSON: no target.
    ("Entry/get_machine_report", "report", "queries", None),
]

# (case, numerator, denominator, smallest ratio): the second must be at
# least that many times cheaper than the first.
RATIO_MINIMUMS = [
    # A dock watch with no event pending against a reading of the signals.
    ("Entry/dock-watch/docked-deck", "cv_get_dock_signals", "cv_watch_check-idle", 100.0),
]


def load_medians(path):
    with open(path) as report:
        data = json.load(report)
    medians = {}
    for run in data["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        if run.get("error_occurred"):
            continue
        name = run.get("run_name", run["name"])
        # One run per name when there are no repetitions; else the median.
        if run.get("run_type") == "aggregate" or name not in medians:
            medians[name] = run
    return medians


def ns(run):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]
    return run["cpu_time"] * scale


def verdict(value, target):
    if target is None:
        return ""
    return "met" if value <= target else "MISSED by %.0f%%" % ((value / target - 1) * 100)


def main():
    medians = load_medians(sys.argv[1])
    print()
    repetitions = max([run.get("repetitions", 1) for run in medians.values()] or [1])
    print("Summary: median CPU time per call over %d repetitions, ratio = first / second"
          % repetitions)
    print("%-36s %-22s %12s %12s %7s %7s  %s" %
          ("case", "ratio", "first (ns)", "second (ns)", "ratio", "target", "verdict"))
    for case, first, second, target in RATIO_TARGETS:
        a, b = medians.get(case + "/" + first), medians.get(case + "/" + second)
        if a is None or b is None:
            print("%-36s %-22s %s" % (case, first + " / " + second, "not measured here"))
            continue
        ratio = ns(a) / ns(b)
        print("%-36s %-22s %12.0f %12.0f %7.2f %7s  %s" %
              (case, first + " / " + second, ns(a), ns(b), ratio,
               "" if target is None else "<= %.2f" % target, verdict(ratio, target)))

    for case, first, second, minimum in RATIO_MINIMUMS:
        a, b = medians.get(case + "/" + first), medians.get(case + "/" + second)
        if a is None or b is None:
            print("%-36s %-22s %s" % (case, first + " / " + second, "not measured here"))
            continue
        ratio = ns(a) / ns(b)
        print("%-36s %-22s %12.0f %12.0f %7.0f %7s  %s" %
              (case, "signals / idle check", ns(a), ns(b), ratio, ">= %.0f" % minimum,
               "met" if ratio >= minimum else "MISSED"))
        print("  file reads per call: %s %.2f, %s %.2f" %
              (first, a.get("reads", float("nan")), second, b.get("reads", float("nan"))))

    # Linear growth: cost per added block between the fixture sizes.
    sizes = [4, 16, 64, 256]
    runs = [medians.get("CpuInfoReader/blocks:%d/query" % n) for n in sizes]
    if all(runs):
        steps = ["%d->%d: %.0f ns/block" % (sizes[i], sizes[i + 1],
                 (ns(runs[i + 1]) - ns(runs[i])) / (sizes[i + 1] - sizes[i]))
                 for i in range(len(sizes) - 1)]
        print("CpuInfoReader cost per added block: " + ", ".join(steps))

    print()
    words = next((run["words"] for name, run in medians.items()
                  if name.startswith("Entry/get_cpu_info/flag-words")), None)
    fixture_words = next((run["words"] for name, run in medians.items()
                          if name.startswith("Entry/get_cpu_info/fixture-flag-words")), None)
    limits = {
        "Entry/get_cpu_info/query": None if words is None else 2 * words + 10,
        "Entry/get_os_version/query": 15,
        "Entry/get_battery_status/query": 4,
        "Entry/get_device_info/query": 30,
    }
    for n in sizes:
        limits["Entry/get_cpu_info/blocks:%d/query" % n] = (
            None if fixture_words is None else 2 * fixture_words + 10)
    for name in ["ubuntu-24.04", "fedora-42", "steamos-3.7.16"]:
        limits["Entry/get_os_version/%s/query" % name] = 15
    for name in ["none", "BAT0", "BAT9"]:
        limits["Entry/get_battery_status/%s/query" % name] = 4
    limits.update({
        # One path string per call, however many connectors are listed.
        "DrmReader/steam-deck-docked-dp-mst/query": 1,
        "DrmReader/dp-64/query": 1,
        "DmiReader/steam-deck-lcd/query": 1,
        # One path string per call, however many devices are listed.
        "InputDevicesReader/steam-deck-docked/query": 1,
        "Entry/get_is_docked/docked-deck/query": None,
        "Entry/get_is_docked/docked-deck/hardware": None,
    })
    print("%-36s %10s %10s %8s  %s" % ("heap allocations per call", "allocs", "frees", "target",
                                        "verdict"))
    for name, limit in limits.items():
        run = medians.get(name)
        if run is None:
            continue
        print("%-36s %10.1f %10.1f %8s  %s" %
              (name, run["allocs"], run["frees"], "" if limit is None else "<= %d" % limit,
               verdict(run["allocs"], limit)))
    if words is not None:
        print("  (this machine's /proc/cpuinfo has %d distinct flag words)" % words)
    if fixture_words is not None:
        print("  (the cpuinfo fixtures have %d distinct flag words)" % fixture_words)
    allocs = {n: medians.get("CpuInfoReader/blocks:%d/query" % n) for n in sizes}
    if all(allocs.values()):
        print("CpuInfoReader allocations per call by block count: " +
              ", ".join("%d: %.0f" % (n, run["allocs"]) for n, run in allocs.items()))


if __name__ == "__main__":
    main()
