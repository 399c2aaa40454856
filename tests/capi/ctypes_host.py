#!/usr/bin/env python3
"""A Python host of libCorvaneC through ctypes, for the tests.

Usage: ctypes_host.py QUERY...

Loads the library by its SONAME (libCorvaneC.so.1, found through
LD_LIBRARY_PATH or the system's library path), calls cv_init, then each
query, and prints the lines corvane-c-host prints for it (cpu, flags,
has-flag:NAME, device, os, battery, docked, criteria, hardware, linux, wine).
"""
import ctypes
import sys

lib = ctypes.CDLL("libCorvaneC.so.1")

STATUS = {0: "CV_OK", 1: "CV_NOT_INITIALISED", 2: "CV_UNAVAILABLE", 3: "CV_BAD_ARGUMENT",
          4: "CV_TRUNCATED"}
FILLED = (0, 4)
PLATFORMS = {0: "UNKNOWN", 1: "OTHER", 2: "LINUX"}
DEVICES = {0: "UNKNOWN", 1: "DESKTOP", 2: "LAPTOP", 4: "STEAM_DECK"}
MODELS = {0: "NONE", 1: "UNKNOWN", 2: "APU_0405", 3: "APU_0932"}


class Device(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("platform", ctypes.c_int32),
                ("device", ctypes.c_int32), ("steam_deck_model", ctypes.c_int32)]


class Battery(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("has_battery", ctypes.c_int32),
                ("is_connected_to_ac", ctypes.c_int32), ("battery_percent", ctypes.c_int32)]


class Cpu(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("physical_cores", ctypes.c_int32),
                ("logical_cores", ctypes.c_int32), ("flag_count", ctypes.c_int32),
                ("vendor_id", ctypes.c_char * 64), ("model_name", ctypes.c_char * 128)]


class Os(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("version", ctypes.c_int32),
                ("name", ctypes.c_char * 128), ("id", ctypes.c_char * 64),
                ("version_id", ctypes.c_char * 64), ("version_codename", ctypes.c_char * 64),
                ("pretty_name", ctypes.c_char * 128), ("variant_id", ctypes.c_char * 64)]


CRITERIA = ["charging", "external_monitor", "non_native_resolution", "keyboard", "mouse",
            "external_controller"]


class DockSignals(ctypes.Structure):
    _fields_ = ([("size", ctypes.c_uint32)] +
                [(field, ctypes.c_int32) for name in CRITERIA
                 for field in (name, name + "_weight")] +
                [("score", ctypes.c_int32), ("threshold", ctypes.c_int32)])


class Hardware(ctypes.Structure):
    _fields_ = ([("size", ctypes.c_uint32), ("form_factor", ctypes.c_int32),
                 ("known", ctypes.c_int32), ("vendor", ctypes.c_char * 64),
                 ("model", ctypes.c_char * 64)] +
                [(name, ctypes.c_int32) for name in (
                    "controller_vendor_id", "controller_product_id", "panel_width",
                    "panel_height", "panel_orientation", "panel_refresh_hz", "panel_width_mm",
                    "panel_height_mm", "docked")])


FORMS = {0: "UNKNOWN", 1: "DESKTOP", 2: "LAPTOP", 3: "HANDHELD", 4: "CONSOLE"}
ORIENTATIONS = {-1: "NONE", 0: "NORMAL", 1: "BOTTOM_UP", 2: "LEFT_UP", 3: "RIGHT_UP"}

# The layouts of corvane.h on x86-64 (CV_*_SIZE_V1).
for record, size in [(Device, 16), (Battery, 16), (Cpu, 208), (Os, 520), (DockSignals, 60),
                     (Hardware, 176)]:
    assert ctypes.sizeof(record) == size, (record.__name__, ctypes.sizeof(record))

for function, record in [("cv_get_device", Device), ("cv_get_battery", Battery),
                         ("cv_get_cpu", Cpu), ("cv_get_os", Os),
                         ("cv_get_dock_signals", DockSignals), ("cv_get_hardware", Hardware)]:
    getattr(lib, function).argtypes = [ctypes.POINTER(record)]
    getattr(lib, function).restype = ctypes.c_int32
for function in ("cv_is_linux", "cv_is_wine", "cv_is_docked"):
    getattr(lib, function).argtypes = []
    getattr(lib, function).restype = ctypes.c_int
lib.cv_init.argtypes = []
lib.cv_init.restype = ctypes.c_int32
lib.cv_cpu_has_flag.argtypes = [ctypes.c_char_p]
lib.cv_cpu_has_flag.restype = ctypes.c_int
lib.cv_cpu_flags.argtypes = [ctypes.c_char_p, ctypes.c_size_t]
lib.cv_cpu_flags.restype = ctypes.c_size_t


def out(line):
    """Writes a line (text or bytes) and flushes it: the library writes to the same descriptor."""
    if isinstance(line, str):
        line = line.encode()
    sys.stdout.buffer.write(line + b"\n")
    sys.stdout.flush()


ESCAPES = {ord("\\"): b"\\\\", ord("\r"): b"\\r", ord("\n"): b"\\n", ord("\t"): b"\\t"}


def text(key, raw):
    """A text field as corvane-e2e-host prints one: its bytes, control bytes escaped."""
    escaped = bytearray()
    for byte in raw:
        if byte in ESCAPES:
            escaped += ESCAPES[byte]
        elif byte < 0x20 or byte == 0x7f:
            escaped += b"\\x%02x" % byte
        else:
            escaped.append(byte)
    out(key.encode() + b"=" + bytes(escaped))


def fill(function, record_type):
    record = record_type(size=ctypes.sizeof(record_type))
    status = function(ctypes.byref(record))
    return record, status


def query_cpu():
    cpu, status = fill(lib.cv_get_cpu, Cpu)
    if status in FILLED:
        text("cpu.vendor_id", cpu.vendor_id)
        text("cpu.model_name", cpu.model_name)
        out("cpu.physical_cores=%d" % cpu.physical_cores)
        out("cpu.logical_cores=%d" % cpu.logical_cores)
        out("cpu.flag_count=%d" % cpu.flag_count)
    else:
        out("cpu=null")
    out("c.cpu.status=" + STATUS[status])


def query_flags():
    # One call with room for any real list, as corvane-c-host makes.
    buffer = ctypes.create_string_buffer(1 << 16)
    needed = lib.cv_cpu_flags(buffer, len(buffer))
    if needed == 0:
        out("cpu=null")
    else:
        text("cpu.flags", buffer.value)
    out("c.flags.needed=%d" % needed)


def query_device():
    device, status = fill(lib.cv_get_device, Device)
    if status in FILLED:
        out("device.platform=" + PLATFORMS.get(device.platform, str(device.platform)))
        out("device.device=" + DEVICES.get(device.device, str(device.device)))
        out("device.steam_deck_model=" +
            MODELS.get(device.steam_deck_model, str(device.steam_deck_model)))
    else:
        out("device=null")
    out("c.device.status=" + STATUS[status])


def query_os():
    os, status = fill(lib.cv_get_os, Os)
    if status in FILLED:
        text("os.name", os.name)
        out("os.version=%d" % os.version)
        for field in ("id", "version_id", "version_codename", "pretty_name", "variant_id"):
            text("os." + field, getattr(os, field))
    else:
        out("os=null")
    out("c.os.status=" + STATUS[status])


def query_battery():
    battery, status = fill(lib.cv_get_battery, Battery)
    if status in FILLED:
        for field in ("has_battery", "is_connected_to_ac", "battery_percent"):
            out("battery.%s=%d" % (field, getattr(battery, field)))
    else:
        out("battery=null")
    out("c.battery.status=" + STATUS[status])


def query_criteria():
    signals, status = fill(lib.cv_get_dock_signals, DockSignals)
    if status in FILLED:
        out("criteria.charging=%d" % signals.charging)
        out("criteria.external_monitor=%d" % signals.external_monitor)
        out("criteria.native_resolution=%d" % (0 if signals.non_native_resolution else 1))
        out("criteria.keyboard=%d" % signals.keyboard)
        out("criteria.mouse=%d" % signals.mouse)
        out("criteria.controller=%d" % signals.external_controller)
        out("c.criteria.weights=" +
            " ".join(str(getattr(signals, name + "_weight")) for name in CRITERIA))
        out("c.criteria.score=%d" % signals.score)
        out("c.criteria.threshold=%d" % signals.threshold)
    else:
        out("criteria=null")
    out("c.criteria.status=" + STATUS[status])


def query_hardware():
    hw, status = fill(lib.cv_get_hardware, Hardware)
    if status in FILLED:
        out("hardware.form_factor=" + FORMS.get(hw.form_factor, str(hw.form_factor)))
        out("hardware.known=%d" % hw.known)
        text("hardware.vendor", hw.vendor)
        text("hardware.model", hw.model)
        out("hardware.controller=%04x:%04x" % (hw.controller_vendor_id, hw.controller_product_id))
        out("hardware.panel=%dx%d %s %dHz %dx%dmm" % (
            hw.panel_width, hw.panel_height,
            ORIENTATIONS.get(hw.panel_orientation, str(hw.panel_orientation)),
            hw.panel_refresh_hz, hw.panel_width_mm, hw.panel_height_mm))
        out("hardware.docked=%d" % hw.docked)
    else:
        out("hardware=null")
    out("c.hardware.status=" + STATUS[status])


QUERIES = {
    "cpu": query_cpu,
    "flags": query_flags,
    "device": query_device,
    "os": query_os,
    "battery": query_battery,
    "criteria": query_criteria,
    "hardware": query_hardware,
    "docked": lambda: out("docked=%d" % lib.cv_is_docked()),
    "linux": lambda: out("linux=%d" % lib.cv_is_linux()),
    "wine": lambda: out("wine=%d" % lib.cv_is_wine()),
}


def main():
    out("host: before")
    out("init=%d" % (1 if lib.cv_init() == 0 else 0))
    for query in sys.argv[1:]:
        out("host: query " + query)
        if query.startswith("has-flag:"):
            name = query[len("has-flag:"):]
            out("c.has_flag.%s=%d" % (name, lib.cv_cpu_has_flag(name.encode())))
        elif query in QUERIES:
            QUERIES[query]()
        else:
            out("host: unknown query " + query)
            return 2
    out("host: after")
    return 0


if __name__ == "__main__":
    sys.exit(main())
