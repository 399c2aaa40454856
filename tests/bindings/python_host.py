#!/usr/bin/env python3
"""A host of the Python binding (bindings/python) for the tests: the lines corvane-c-host prints,
through the binding's public names. tests/bindings/README.md describes the queries."""
import os
import selectors
import subprocess
import sys
import threading
import time

import corvane
from corvane import CorvaneError


def out(line):
    """Writes a line (text or bytes) and flushes it: the library writes to the same descriptor."""
    if isinstance(line, str):
        line = line.encode()
    sys.stdout.buffer.write(line + b"\n")
    sys.stdout.flush()


ESCAPES = {ord("\\"): b"\\\\", ord("\r"): b"\\r", ord("\n"): b"\\n", ord("\t"): b"\\t"}


def text(key, value):
    escaped = bytearray()
    for byte in value.encode("utf-8"):
        if byte in ESCAPES:
            escaped += ESCAPES[byte]
        elif byte < 0x20 or byte == 0x7f:
            escaped += b"\\x%02x" % byte
        else:
            escaped.append(byte)
    out(key.encode() + b"=" + bytes(escaped))


def truncated(query, record):
    """The line corvane-c-host's CV_TRUNCATED status stands for."""
    if record.truncated:
        out("c.%s.truncated=1" % query)


def answer(query, fn):
    """fn's record, or the error's status lines as corvane-c-host prints them."""
    try:
        return fn()
    except CorvaneError as error:
        out(query + "=null")
        out("c.%s.status=CV_%s" % (query, error.status.name))
        return None


def query_cpu():
    cpu = answer("cpu", corvane.cpu)
    if cpu:
        text("cpu.vendor_id", cpu.vendor_id)
        text("cpu.model_name", cpu.model_name)
        out("cpu.physical_cores=%d" % cpu.physical_cores)
        out("cpu.logical_cores=%d" % cpu.logical_cores)
        out("cpu.flag_count=%d" % cpu.flag_count)
        truncated("cpu", cpu)


def query_flags():
    flags = corvane.cpu_flags()
    if flags:
        text("cpu.flags", " ".join(flags))
    else:
        out("cpu=null")


def query_device():
    device = answer("device", corvane.device)
    if device:
        out("device.platform=" + device.platform.name)
        out("device.device=" + device.device.name)
        out("device.steam_deck_model=" + device.steam_deck_model.name)


def query_os():
    os_release = answer("os", corvane.os_release)
    if os_release:
        text("os.name", os_release.name)
        out("os.version=%d" % os_release.version)
        for field in ("id", "version_id", "version_codename", "pretty_name", "variant_id"):
            text("os." + field, getattr(os_release, field))
        truncated("os", os_release)


def query_battery():
    battery = answer("battery", corvane.battery)
    if battery:
        out("battery.has_battery=%d" % battery.has_battery)
        out("battery.is_connected_to_ac=%d" % battery.is_connected_to_ac)
        out("battery.battery_percent=%d" % battery.battery_percent)


CRITERIA = ("charging", "external_monitor", "non_native_resolution", "keyboard", "mouse",
            "external_controller")


def query_criteria():
    s = answer("criteria", corvane.dock_signals)
    if s:
        out("criteria.charging=%d" % s.charging)
        out("criteria.external_monitor=%d" % s.external_monitor)
        out("criteria.native_resolution=%d" % (not s.non_native_resolution))
        out("criteria.keyboard=%d" % s.keyboard)
        out("criteria.mouse=%d" % s.mouse)
        out("criteria.controller=%d" % s.external_controller)
        out("c.criteria.weights=" + " ".join(str(getattr(s, n + "_weight")) for n in CRITERIA))
        out("c.criteria.score=%d" % s.score)
        out("c.criteria.threshold=%d" % s.threshold)
        out("c.criteria.docked=" + ("null" if s.docked is None else "%d" % s.docked))


def query_hardware():
    h = answer("hardware", corvane.hardware)
    if h:
        out("hardware.form_factor=%d" % h.form_factor)
        out("hardware.known=%d" % h.known)
        text("hardware.vendor", h.vendor)
        text("hardware.model", h.model)
        for field in ("controller_vendor_id", "controller_product_id", "panel_width",
                      "panel_height", "panel_orientation", "panel_refresh_hz", "panel_width_mm",
                      "panel_height_mm", "docked"):
            out("hardware.%s=%d" % (field, getattr(h, field)))
        truncated("hardware", h)


def query_controllers():
    c = answer("controllers", corvane.controllers)
    if c:
        out("controllers.count=%d" % c.count)
        out("controllers.prompts=" + c.prompts.name)
        for pad in c.controllers:
            out("controller=%04x:%04x %s %s%s" % (pad.vendor_id, pad.product_id, pad.family.name,
                                                  pad.bus.name, " built-in" if pad.built_in else ""))


def signals_line(changed, s):
    return "changed=%d docked=%d score=%d" % (changed, s.docked is True, s.score)


def open_descriptors():
    return len(os.listdir("/proc/self/fd"))


def query_watch():
    """The watch over a dock (CORVANE_DOCK_SCRIPT changes the files and sends the events), waited
    for with a selector on the watch."""
    with corvane.DockWatch() as watch:
        out("watch.open fd=%s" % ("yes" if watch.fileno() >= 0 else "no"))
        out("watch.idle " + signals_line(*watch.check()))
        docking = subprocess.run(["/bin/sh", os.environ["CORVANE_DOCK_SCRIPT"]],
                                 stdout=subprocess.DEVNULL)
        out("watch.docking exit=%d" % docking.returncode)
        selector = selectors.DefaultSelector()
        selector.register(watch, selectors.EVENT_READ)
        deadline = time.monotonic() + 10
        changed, signals = watch.check()
        while not changed and time.monotonic() < deadline:
            selector.select(timeout=0.05)
            changed, signals = watch.check()
        selector.close()
        out("watch.docked " + signals_line(changed, signals))
        out("watch.again " + signals_line(*watch.check()))
    out("watch.closed=%d" % watch.closed)


def query_watch_open():
    watch = answer("watch", corvane.DockWatch)
    if watch:
        watch.close()
        out("watch.opened=1")


def query_close_race(times):
    """A thread checks a watch while this one closes it: the close waits for the check, and
    later checks raise ValueError."""
    for _ in range(times):
        watch = corvane.DockWatch()
        started = threading.Event()

        def checking():
            started.set()
            try:
                while True:
                    watch.check()
            except ValueError:
                pass

        thread = threading.Thread(target=checking)
        thread.start()
        started.wait()
        watch.close()
        thread.join()
    out("close_race=ok")


def error_name(fn):
    try:
        fn()
        return "none"
    except Exception as error:  # the kind of error is what is printed
        return type(error).__name__


def query_wrong_types():
    out("wrong.cpu_has_flag(5)=" + error_name(lambda: corvane.cpu_has_flag(5)))
    out("wrong.cpu_has_flag(None)=" + error_name(lambda: corvane.cpu_has_flag(None)))
    out("wrong.set_console_sink(5)=" + error_name(lambda: corvane.set_console_sink(5)))


def query_readme_watch():
    """The README's dock watch loop, as it is there, for one turn: it must not raise where the
    watch has no descriptor (a sandbox)."""
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bindings",
                          "python", "README.md")
    with open(readme, encoding="utf-8") as file:
        text = file.read()
    start = text.index("```python\nimport selectors")
    code = text[start + len("```python\n"):text.index("```", start + 3)]

    class OneTurn:
        turns = 0

        def __bool__(self):
            OneTurn.turns += 1
            return OneTurn.turns == 1

    with corvane.DockWatch() as watch:
        out("readme.fileno=%d" % watch.fileno())
    exec(code, {"use_layout": lambda docked: out("readme.use_layout=%s" % docked),
                "running": OneTurn()})
    out("readme.ran=1")


def query_churn(times):
    before = open_descriptors()
    for _ in range(times):
        with corvane.DockWatch():
            pass
    out("churn open_fds_grew=%d" % (open_descriptors() - before))


def run_with_sink(query):
    texts = []
    corvane.set_console_sink(lambda stream, value: texts.append((stream, value)))
    run_query(query)
    corvane.set_console_sink(None)
    for stream, value in texts:
        text("c.sink.err" if stream == corvane.ConsoleStream.ERR else "c.sink.out", value)


def query_sink_self():
    """A sink that replaces itself: the call is ignored, so it takes both banners."""
    texts = []

    def replacing(stream, value):
        corvane.set_console_sink(None)
        texts.append(value)

    corvane.set_console_sink(replacing)
    corvane.init()
    corvane.init()
    corvane.set_console_sink(None)
    out("c.sink_self=%d" % len(texts))


def query_report():
    report = answer("report", corvane.machine_report)
    if report is not None:
        out("c.report.json=%d" % report.startswith("{"))


def has_flag_nul():
    """1 or 0 as the binding answers "sse2\\0x", or "error" when it refuses it."""
    try:
        return "%d" % corvane.cpu_has_flag("sse2\0x")
    except ValueError:
        return "error"


QUERIES = {
    "sink-self": query_sink_self,
    "cpu": query_cpu,
    "flags": query_flags,
    "device": query_device,
    "os": query_os,
    "battery": query_battery,
    "criteria": query_criteria,
    "hardware": query_hardware,
    "controllers": query_controllers,
    "docked": lambda: out("docked=%d" % corvane.is_docked()),
    "linux": lambda: out("linux=%d" % corvane.is_linux()),
    "wine": lambda: out("wine=%d" % corvane.is_wine()),
    "version": lambda: text("c.version", corvane.version()),
    "watch": query_watch,
    "report": query_report,
    "watch-open": query_watch_open,
    "wrong-types": query_wrong_types,
    "readme-watch": query_readme_watch,
    "has-flag-nul": lambda: out("c.has_flag_nul=" + has_flag_nul()),
}


def run_query(query):
    if query.startswith("has-flag:"):
        name = query[len("has-flag:"):]
        out("c.has_flag.%s=%d" % (name, corvane.cpu_has_flag(name)))
    elif query.startswith("close-race:"):
        query_close_race(int(query[len("close-race:"):]))
    elif query.startswith("churn:"):
        query_churn(int(query[len("churn:"):]))
    elif query.startswith("sink:"):
        run_with_sink(query[len("sink:"):])
    elif query in QUERIES:
        QUERIES[query]()
    else:
        out("host: unknown query " + query)
        return False
    return True


def main():
    args = sys.argv[1:]
    out("host: before")
    if args[:1] == ["--no-init"]:
        args = args[1:]
    else:
        try:
            corvane.init()
            out("init=1")
        except CorvaneError:
            out("init=0")
    for query in args:
        out("host: query " + query)
        if not run_query(query):
            return 2
    out("host: after")
    return 0


if __name__ == "__main__":
    sys.exit(main())
