#!/usr/bin/env python3
"""corvane-probe's command line, reports and --dump, on this machine.

Usage: probe_test.py PROBE PROJECT_VERSION
"""
import base64
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

PROBE, VERSION = sys.argv[1], sys.argv[2]
BANNER = "Corvane V%s ready" % VERSION
# Lines the library writes on its own; none may reach standard output.
LIBRARY_LINES = (BANNER, "Getting cpu info", "This feature is not supported",
                 "Error: Dock detection", "Steam Deck")
DOCK_CRITERIA = [("charging", 3), ("external monitor", 4), ("non-native resolution", 3),
                 ("keyboard", 1), ("mouse", 2), ("external controller", 3)]

failures = []


def run(*args):
    return subprocess.run([PROBE, *args], capture_output=True, text=True, timeout=60)


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s: %s" % (name, detail))


# ---- Options: exit status and which stream says what ----
OPTION_CASES = [
    # arguments, exit status, standard output starts with, standard error holds
    (["--help"], 0, "Usage: corvane-probe ", ""),
    (["-h"], 0, "Usage: corvane-probe ", ""),
    (["--version"], 0, "corvane-probe %s\n" % VERSION, ""),
    (["--no-such-option"], 2, "", "unknown option '--no-such-option'"),
    (["stray"], 2, "", "unexpected argument 'stray'"),
    (["--dump"], 2, "", "option '--dump' needs a directory"),
    (["--json", "--bogus"], 2, "", "Try 'corvane-probe --help'."),
    (["--watch", "--dump", "somewhere"], 2, "", "option '--watch' follows this machine alone"),
    (["--watch", "--report"], 2, "", "option '--watch' follows this machine alone"),
    (["--replay"], 2, "", "option '--replay' needs a report file"),
    (["--report", "--json"], 2, "", "option '--report' prints the report alone"),
    (["--report", "--flags"], 2, "", "option '--report' prints the report alone"),
    (["--replay", "r.json", "--dump", "d"], 2, "", "'--replay' and '--dump' do not go together"),
    (["--replay", "/nonexistent/report.json"], 1, "", "cannot read /nonexistent/report.json"),
]
for args, status, out_start, err_part in OPTION_CASES:
    r = run(*args)
    name = " ".join(args)
    check(name, r.returncode == status, "exit %d, expected %d" % (r.returncode, status))
    check(name, r.stdout.startswith(out_start), "stdout %r" % r.stdout[:80])
    check(name, err_part in r.stderr, "stderr %r" % r.stderr[:200])
    if status == 2:
        check(name, r.stdout == "", "a refused command line prints nothing on stdout")

# ---- Text report: the report alone on stdout, the library's lines on stderr ----
for args in (["--flags"], []):
    r = run(*args)
    name = "text " + " ".join(args)
    check(name, r.returncode == 0, r.stderr)
    lines = r.stdout.splitlines()
    check(name, lines[0] == "corvane-probe, library version %s" % VERSION, lines[:1])
    check(name, not any(line.startswith(LIBRARY_LINES) for line in lines),
          "library line on stdout: %r" % [l for l in lines if l.startswith(LIBRARY_LINES)])
    check(name, BANNER in r.stderr, "banner not on stderr")
    sections = [line for line in lines if line and not line.startswith(" ")]
    check(name, sections[1:] == ["Platform", "Device", "Dock", "Battery", "Processor",
                                 "OS release", "Hardware", "Controllers", "Runtime"],
          sections)
    dock = lines[lines.index("Dock") + 1:lines.index("Battery")]
    labels = ["  %s +%d:" % criterion for criterion in DOCK_CRITERIA]
    check(name, [line.split(":")[0] + ":" for line in dock[:6]] == labels, dock)
    score = sum(w for line, (_, w) in zip(dock, DOCK_CRITERIA) if line.endswith(" yes"))
    check(name, dock[6].split(":", 1)[1].strip() == "%d of 9 needed" % score, dock[6])
    check(name, dock[7].startswith("  docked:"), dock[7])
    count = int(next(l for l in lines if l.startswith("  feature flags:")).split(":")[1])
    listed = [line.strip() for line in lines if line.startswith("    ")]
    if args == ["--flags"]:
        check(name, len(listed) == count and listed == sorted(listed), "flags not listed sorted")
    else:
        check(name, listed == [], "flags listed without --flags")

# ---- JSON report: one object on stdout, --flags adds the sorted array ----
for args in (["--json"], ["--json", "--flags"], ["--flags", "--json"]):
    r = run(*args)
    name = " ".join(args)
    check(name, r.returncode == 0, r.stderr)
    tool = subprocess.run([sys.executable, "-m", "json.tool"], input=r.stdout,
                          capture_output=True, text=True)
    check(name, tool.returncode == 0, "not valid JSON: " + tool.stderr)
    if tool.returncode != 0:
        continue
    report = json.loads(r.stdout)
    check(name, BANNER in r.stderr, "banner not on stderr")
    check(name, list(report) == ["version", "is_linux", "is_wine", "is_docked", "dock",
                                 "device", "battery", "cpu", "os", "hardware", "controllers",
                                 "runtime"],
          list(report))
    check(name, report["version"] == VERSION, report["version"])
    pads = report["controllers"]
    check(name, pads["prompts"] in ("NONE", "GENERIC", "XBOX", "PLAYSTATION", "NINTENDO", "STEAM")
          and len(pads["controllers"]) == min(pads["count"], 8)
          and all(set(pad) == {"vendor_id", "product_id", "family", "bus", "built_in"}
                  for pad in pads["controllers"]), pads)
    dock = report["dock"]
    check(name, [(c["name"], c["weight"]) for c in dock["criteria"]] == DOCK_CRITERIA, dock)
    check(name, dock["score"] == sum(c["weight"] for c in dock["criteria"] if c["answer"]), dock)
    check(name, dock["threshold"] == 9, dock)
    check(name, report["is_docked"] is (report["is_docked"] and dock["score"] >= 9), dock)
    cpu = report["cpu"]
    if "--flags" in args:
        check(name, cpu["flags"] == sorted(cpu["flags"]) and len(cpu["flags"]) == cpu["flag_count"],
              "flags missing or unsorted")
    else:
        check(name, "flags" not in cpu, "flags listed without --flags")
    check(name, isinstance(report["battery"]["battery_percent"], int), report["battery"])

# ---- --report: the machine report, alone on stdout; replayed, the same answers ----
r = run("--report")
check("--report", r.returncode == 0, r.stderr)
report = json.loads(r.stdout)
check("--report", report["format"] == 1 and report["version"] == VERSION, r.stdout[:200])
check("--report", r.stderr == BANNER + "\n", "only the banner on stderr: %r" % r.stderr[:300])
probe = json.loads(run("--json", "--flags").stdout)
answers = report["answers"]
check("--report", answers["cpu"]["flags"] == probe["cpu"]["flags"], "flags differ from --json")
check("--report", answers["os"] == probe["os"], "os differs from --json")
check("--report", answers["device"] == probe["device"], "device differs from --json")
check("--report", answers["docked"] == probe["is_docked"], "docked differs from --json")
with tempfile.TemporaryDirectory() as tmp:
    saved = os.path.join(tmp, "report.json")
    with open(saved, "w") as f:
        f.write(r.stdout)
    again = run("--replay", saved, "--report")
    check("--replay --report", again.returncode == 0, again.stderr)
    replayed = json.loads(again.stdout)
    # A battery's charge may move between the two runs.
    for key in ("linux", "wine", "device", "cpu", "os"):
        check("--replay --report", replayed["answers"][key] == answers[key], key + " differs")
    check("--replay --report", replayed["system"] == report["system"], "system differs")
    # Not a report: refused with status 1.
    with open(saved, "w") as f:
        f.write('{"format": 2}')
    bad = run("--replay", saved)
    check("--replay of another format", bad.returncode == 1 and "format 1" in bad.stderr,
          bad.stderr)
    for hostile in ('{"format": 1, "files": {"/../escape": {"content": "x"}}}',
                    '{"format": 1, "files": {"relative/path": {"content": "x"}}}',
                    '{"format": 1, "directories": {"/sys": {"entries": [".."]}}}'):
        with open(saved, "w") as f:
            f.write(hostile)
        bad = run("--replay", saved, "--report")
        check("--replay of " + hostile, bad.returncode == 1 and bad.stdout == "", bad.stderr)
    check("--replay leaves no escape", not os.path.exists(os.path.join(tmp, "..", "escape")),
          "a report wrote outside its tree")

# ---- --dump: the tree below DIR as below / ----
with tempfile.TemporaryDirectory() as tmp:
    target = os.path.join(tmp, "machine")
    r = run("--dump", target)
    check("--dump", r.returncode == 0, r.stderr)
    copied = r.stdout.splitlines()[:-1]
    check("--dump", r.stdout.splitlines()[-1] == "%d files copied into %s" % (len(copied), target),
          r.stdout[-200:])
    check("--dump", "/proc/cpuinfo" in copied, copied)
    check("--dump", r.stderr == "", "the dump asks the library nothing: " + r.stderr)
    for path in copied:
        copy = target + path
        check("--dump", os.path.isfile(copy) and not os.path.islink(copy), copy)
    # Files that do not change while the machine runs are copied byte for byte,
    # os-release files with only the lines of the keys the os-release reader
    # reads (ID_LIKE, VARIANT and BUILD_ID go).
    KEPT_KEYS = (b"NAME", b"ID", b"VERSION_ID", b"VERSION_CODENAME", b"PRETTY_NAME",
                 b"VARIANT_ID", b"VERSION")
    for path in ("/etc/os-release", "/usr/lib/os-release", "/sys/class/dmi/id/sys_vendor"):
        if os.path.isfile(path) and os.access(path, os.R_OK):
            with open(path, "rb") as f, open(target + path, "rb") as g:
                original, copy = f.read(), g.read()
            if "os-release" in path:
                original = b"".join(line for line in original.splitlines(True)
                                    if b"=" in line and line.split(b"=")[0] in KEPT_KEYS)
            check("--dump", original == copy, path + " differs")
    # /proc/cpuinfo (whose numbers change) is copied whole: all its processors.
    def processors_in(path):
        with open(path) as f:
            return sum(1 for line in f if line.startswith("processor"))
    processors = processors_in(target + "/proc/cpuinfo")
    check("--dump", processors == processors_in("/proc/cpuinfo"),
          "%d processors in the copy" % processors)
    for directory in ("/sys/class/power_supply", "/sys/class/drm"):
        if os.path.isdir(directory):
            check("--dump", os.path.isdir(target + directory), directory + " not made")
    # Into a file instead of a directory: an error, status 1.
    plain = os.path.join(tmp, "plain")
    open(plain, "w").close()
    r = run("--dump", os.path.join(plain, "below"))
    check("--dump into a file", r.returncode == 1 and "cannot write" in r.stderr, r.stderr)

# ---- What the probe prints is safe for a terminal ----
def run_bytes(*args, env=None):
    return subprocess.run([PROBE, *args], capture_output=True, timeout=60, env=env)


def terminal_safe(data):
    """None when `data` holds no control code but line breaks and is UTF-8."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        return "invalid UTF-8: %s" % error
    bad = [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7f <= ord(c) <= 0x9f]
    return "control codes %r" % bad[:5] if bad else None


ESCAPES = "\x1b]52;c;ZXZpbA==\x07\x1b[2J\x7f\u009b31m"
with tempfile.TemporaryDirectory() as tmp:
    hostile = {
        "format": 1,
        "files": {
            "/proc/cpuinfo": {"content": "processor\t: 0\nvendor_id\t: Genuine%s\n"
                              "model name\t: Evil %s CPU\nflags\t\t: fpu s%sse\n"
                              "cpu cores\t: 1\n" % (ESCAPES, ESCAPES, ESCAPES)},
            "/etc/os-release": {"content_base64": base64.b64encode(
                b'NAME="Bad\x1b]0;title\x07\xff\xfe OS"\nVERSION="1"\nID=x\x9b\n').decode()},
            "/run/host/container-manager": {"content": "podman\x1b[31m\n"},
        },
    }
    saved = os.path.join(tmp, "hostile.json")
    with open(saved, "w") as f:
        json.dump(hostile, f)
    for args in ([], ["--flags"], ["--json", "--flags"], ["--report"]):
        r = run_bytes("--replay", saved, *args)
        name = "--replay of control codes " + " ".join(args)
        check(name, r.returncode == 0, r.stderr[-300:])
        check(name, terminal_safe(r.stdout) is None, terminal_safe(r.stdout))
        check(name, terminal_safe(r.stderr) is None, terminal_safe(r.stderr))
        if args and args[0] == "--json":
            check(name, "Evil " + ESCAPES + " CPU" ==
                  json.loads(r.stdout)["cpu"]["model_name"], "the JSON reads back otherwise")
        elif not args:
            check(name, b'"Evil \\x1b]52;c;ZXZpbA==\\x07\\x1b[2J\\x7f\\u009b31m CPU"' in r.stdout,
                  r.stdout[-800:])
    # Paths in error lines: of the command line and of a report.
    bad_path = os.path.join(tmp, "no\x1b]52;c;eA==\x07.json")
    r = run_bytes("--replay", bad_path)
    check("error line of a path", r.returncode == 1 and b"no\\x1b]52" in r.stderr, r.stderr)
    check("error line of a path", terminal_safe(r.stderr) is None, terminal_safe(r.stderr))
    with open(saved, "w") as f:
        json.dump({"format": 1, "files": {"/../\x1b[31m\u009b": {"content": "x"}}}, f)
    r = run_bytes("--replay", saved)
    check("error line of a report's path", r.returncode == 1, r.stderr)
    check("error line of a report's path", terminal_safe(r.stderr) is None,
          terminal_safe(r.stderr))

# ---- --replay takes no more than a machine report can be ----
with tempfile.TemporaryDirectory() as tmp:
    env = dict(os.environ, TMPDIR=os.path.join(tmp, "tmp"))
    os.mkdir(env["TMPDIR"])
    saved = os.path.join(tmp, "big.json")
    too_many = {"format": 1, "files": {"/f%d" % n: {"content": ""} for n in range(3000)}}
    too_many_entries = {"format": 1, "directories": {
        "/sys/class/power_supply": {"entries": ["e%d" % n for n in range(1000)]}}}
    # 520 paths 2,000 names deep (2 MiB): a million directories to make.
    deep = {"format": 1, "files": {
        "/a" * 1996 + "/%d" % n: {"content": ""} for n in range(520)}}
    mistyped = {"format": 1, "files": {"/sys/class/power_supply/BAT0/status": {"state": 5}}}
    mistyped_content = {"format": 1, "files": {"/proc/cpuinfo": {"content": ["x"]}}}
    for name, text, reason in (
            ("520 paths 2000 deep", json.dumps(deep), "bad file entry"),
            ("a state that is a number", json.dumps(mistyped),
             'the file entry /sys/class/power_supply/BAT0/status: "state" is not a string'),
            ("a content that is a list", json.dumps(mistyped_content),
             'the file entry /proc/cpuinfo: "content" is not a string'),
            ("3 MiB", '{"format": 1, "padding": "%s"}' % ("x" * (3 << 20)), "larger than"),
            ("3000 files", json.dumps(too_many), "more files"),
            ("1000 entries", json.dumps(too_many_entries), "more entries"),
            ("deep nesting", '{"format": 1, "x": %s%s}' % ("[" * 100000, "]" * 100000),
             "nested deeper")):
        with open(saved, "w") as f:
            f.write(text)
        started = time.monotonic()
        r = run_bytes("--replay", saved, "--report", env=env)
        check("--replay of " + name + " in seconds", time.monotonic() - started < 10,
              "%.1f s" % (time.monotonic() - started))
        check("--replay of " + name, r.returncode == 1 and reason.encode() in r.stderr,
              r.stderr[-300:])
        check("--replay of " + name, os.listdir(env["TMPDIR"]) == [], "a tree was left")

# ---- The replay's tree goes however the probe ends ----
with tempfile.TemporaryDirectory() as tmp:
    env = dict(os.environ, TMPDIR=os.path.join(tmp, "tmp"))
    os.mkdir(env["TMPDIR"])
    saved = os.path.join(tmp, "report.json")
    cpuinfo = "".join("processor\t: %d\nvendor_id\t: GenuineIntel\nflags\t\t: fpu\n\n" % n
                      for n in range(9000))
    with open(saved, "w") as f:
        json.dump({"format": 1, "files": {"/proc/cpuinfo": {"content": cpuinfo}}}, f)
    # Standard output a pipe already closed: SIGPIPE at the first write.
    read_end, write_end = os.pipe()
    os.close(read_end)
    p = subprocess.Popen([PROBE, "--replay", saved, "--report"], stdout=write_end,
                         stderr=subprocess.DEVNULL, env=env)
    os.close(write_end)
    p.wait(timeout=60)
    check("--replay into a closed pipe", p.returncode == -signal.SIGPIPE, p.returncode)
    check("--replay into a closed pipe", os.listdir(env["TMPDIR"]) == [],
          "left %s" % os.listdir(env["TMPDIR"]))
    # Ended while it writes the report to a pipe nobody reads.
    # Every signal whose default action ends the process; those that dump a
    # core dump none here.
    endings = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGABRT,
               signal.SIGSEGV, signal.SIGBUS, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2,
               signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF,
               signal.SIGRTMIN + 3]
    for ending in endings:
        p = subprocess.Popen([PROBE, "--replay", saved, "--report"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, env=env,
                             preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
        deadline = time.time() + 30
        while not os.listdir(env["TMPDIR"]) and time.time() < deadline and p.poll() is None:
            time.sleep(0.01)
        time.sleep(0.3)  # into its write, which the full pipe holds
        name = "--replay ended by signal %d" % ending
        check(name, p.poll() is None and os.listdir(env["TMPDIR"]) != [],
              "the replay ended before it could be stopped")
        p.send_signal(ending)
        p.communicate(timeout=60)
        check(name, p.returncode == -ending, p.returncode)
        check(name, os.listdir(env["TMPDIR"]) == [], "left %s" % os.listdir(env["TMPDIR"]))

# ---- --dump writes nothing through a link ----
with tempfile.TemporaryDirectory() as tmp:
    victim = os.path.join(tmp, "victim")
    os.mkdir(victim)
    with open(os.path.join(victim, "cpuinfo"), "w") as f:
        f.write("precious\n")
    # A directory there already, with a link in it where the dump writes.
    trap = os.path.join(tmp, "trap")
    os.mkdir(trap)
    os.symlink(victim, os.path.join(trap, "proc"))
    r = run("--dump", trap)
    check("--dump into a directory with a link", r.returncode == 1 and "cannot write" in r.stderr,
          r.stderr)
    # The directory itself a link to an empty one.
    empty = os.path.join(tmp, "empty")
    os.mkdir(empty)
    link = os.path.join(tmp, "link")
    os.symlink(empty, link)
    r = run("--dump", link)
    check("--dump into a link", r.returncode == 1 and "cannot write" in r.stderr, r.stderr)
    check("--dump into a link", os.listdir(empty) == [], os.listdir(empty))
    with open(os.path.join(victim, "cpuinfo")) as f:
        check("--dump through a link", f.read() == "precious\n", "the file a link names changed")
    check("--dump through a link", os.listdir(victim) == ["cpuinfo"], os.listdir(victim))
    # An empty directory of one's own is taken.
    r = run("--dump", empty)
    check("--dump into an empty directory", r.returncode == 0, r.stderr)
    check("--dump into an empty directory", os.path.isfile(os.path.join(empty, "proc/cpuinfo")),
          os.listdir(empty))

for failure in failures:
    print("FAIL", failure)
print("%s: %d failures" % (os.path.basename(PROBE), len(failures)))
sys.exit(1 if failures else 0)
