"""CorvaneLib for Python: what machine this is (desktop, laptop, Steam Deck), whether the Deck
is docked, its battery, processor, OS release and hardware, through libCorvaneC.

    import corvane
    corvane.init()                      # once, before other threads ask
    if corvane.device().device == corvane.DeviceKind.STEAM_DECK:
        print("docked:", corvane.is_docked())

The library is found by the environment variable CORVANE_LIBRARY (a path), else beside this
package, else by its name (libCorvaneC.so.1, through LD_LIBRARY_PATH and the system's library
path; CorvaneC.dll on Windows). It is loaded at the first call.

Every function may be called from any number of threads once init() has returned. The records
are frozen dataclasses; text fields are str (UTF-8), 1/0 fields bool, enumerations IntEnum. A
record with text fields says `truncated=True` when the library cut one of them to fit its field
(CV_TRUNCATED).
"""
import ctypes
import enum
import os
import sys
import threading
import types
from dataclasses import dataclass
from typing import Callable, List, Optional, Tuple

__all__ = [
    "init", "version", "is_linux", "is_wine", "is_docked", "device", "battery", "cpu",
    "cpu_has_flag", "cpu_flags", "os_release", "dock_signals", "hardware", "controllers",
    "machine_report",
    "set_console_sink", "DockWatch", "CorvaneError", "LibraryNotFoundError", "Status",
    "Platform", "DeviceKind", "SteamDeckModel", "FormFactor", "PanelOrientation",
    "ConsoleStream", "Device", "Battery", "Cpu", "OsRelease", "DockSignals", "Hardware",
    "PadFamily", "ControllerBus", "Controller", "Controllers", "MAX_CONTROLLERS",
]


# ---- enumerations: the C values ----------------------------------------------------------

class Status(enum.IntEnum):
    """The C statuses, and NOT_IN_LIBRARY for a function the loaded library lacks."""
    OK = 0
    NOT_INITIALISED = 1
    UNAVAILABLE = 2
    BAD_ARGUMENT = 3
    TRUNCATED = 4
    NOT_IN_LIBRARY = -1  # not a C value: the function is missing from an older library


class _OpenEnum(enum.IntEnum):
    """An enumeration whose values unknown to this binding read as its UNKNOWN member."""

    @classmethod
    def _missing_(cls, value):
        return cls.__members__.get("UNKNOWN")


class Platform(_OpenEnum):
    UNKNOWN = 0
    OTHER = 1
    LINUX = 2


class DeviceKind(_OpenEnum):
    UNKNOWN = 0
    DESKTOP = 1
    LAPTOP = 2
    STEAM_DECK = 4


class SteamDeckModel(_OpenEnum):
    NONE = 0
    UNKNOWN = 1
    APU_0405 = 2  # LCD model
    APU_0932 = 3  # OLED model


class FormFactor(_OpenEnum):
    UNKNOWN = 0
    DESKTOP = 1
    LAPTOP = 2
    HANDHELD = 3
    CONSOLE = 4


class PanelOrientation(_OpenEnum):
    UNKNOWN = -2  # not a C value: one this binding does not know
    NONE = -1
    NORMAL = 0
    BOTTOM_UP = 1
    LEFT_UP = 2
    RIGHT_UP = 3


class PadFamily(_OpenEnum):
    """Whose button labels a controller carries: the prompts to show."""
    UNKNOWN = -1  # not a C value: one this binding does not know
    NONE = 0
    GENERIC = 1
    XBOX = 2
    PLAYSTATION = 3
    NINTENDO = 4
    STEAM = 5


class ControllerBus(_OpenEnum):
    UNKNOWN = -1  # not a C value: one this binding does not know
    OTHER = 0
    USB = 1
    BLUETOOTH = 2


MAX_CONTROLLERS = 8


class ConsoleStream(enum.IntEnum):
    OUT = 1
    ERR = 2


# ---- errors ----------------------------------------------------------------------------------

_STATUS_TEXT = {
    Status.NOT_INITIALISED: "init() has not been called",
    Status.UNAVAILABLE: "the library could not answer",
    Status.BAD_ARGUMENT: "a null pointer or a too-small size",
    Status.NOT_IN_LIBRARY: "not available in this library",
}


class CorvaneError(Exception):
    """A query gave no answer; `status` says why (a Status), `function` which C function."""

    def __init__(self, status, function):
        try:
            status = Status(status)
        except ValueError:
            pass
        self.status = status
        self.function = function
        name = "CV_" + status.name if isinstance(status, Status) else "status %d" % status
        super().__init__("%s: %s: %s" % (function, name, _STATUS_TEXT.get(status, "")))


class LibraryNotFoundError(OSError):
    """libCorvaneC could not be loaded; the message names every path tried."""


# ---- records -----------------------------------------------------------------------------------

@dataclass(frozen=True)
class Device:
    platform: Platform
    device: DeviceKind
    steam_deck_model: SteamDeckModel


@dataclass(frozen=True)
class Battery:
    has_battery: bool
    is_connected_to_ac: bool
    battery_percent: int


@dataclass(frozen=True)
class Cpu:
    physical_cores: int
    logical_cores: int
    flag_count: int
    vendor_id: str
    model_name: str
    truncated: bool = False  # a text was cut to fit its field


@dataclass(frozen=True)
class OsRelease:
    version: int
    name: str
    id: str
    version_id: str
    version_codename: str
    pretty_name: str
    variant_id: str
    truncated: bool = False  # a text was cut to fit its field


@dataclass(frozen=True)
class DockSignals:
    charging: bool
    charging_weight: int
    external_monitor: bool
    external_monitor_weight: int
    non_native_resolution: bool
    non_native_resolution_weight: int
    keyboard: bool
    keyboard_weight: int
    mouse: bool
    mouse_weight: int
    external_controller: bool
    external_controller_weight: int
    score: int
    threshold: int
    # What is_docked() would answer on this reading; None from a library whose dock signals are
    # of their first version, which does not fill it.
    docked: Optional[bool]


@dataclass(frozen=True)
class Hardware:
    form_factor: FormFactor
    known: bool
    vendor: str
    model: str
    controller_vendor_id: int
    controller_product_id: int
    panel_width: int
    panel_height: int
    panel_orientation: PanelOrientation
    panel_refresh_hz: int
    panel_width_mm: int
    panel_height_mm: int
    docked: bool
    truncated: bool = False  # a firmware name was cut to fit its field


@dataclass(frozen=True)
class Controller:
    vendor_id: int
    product_id: int
    family: PadFamily
    bus: ControllerBus
    built_in: bool  # the machine's own controller


@dataclass(frozen=True)
class Controllers:
    count: int  # physical game controllers seen; the first MAX_CONTROLLERS are listed
    prompts: PadFamily  # the last external controller's family, else the built-in one's, else NONE
    controllers: Tuple[Controller, ...]


# ---- the C structs (corvane.h, x86-64 and Windows x64: no padding) --------------------------

_I32 = ctypes.c_int32


class _CDevice(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("platform", _I32), ("device", _I32),
                ("steam_deck_model", _I32)]


class _CBattery(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("has_battery", _I32), ("is_connected_to_ac", _I32),
                ("battery_percent", _I32)]


class _CCpu(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("physical_cores", _I32), ("logical_cores", _I32),
                ("flag_count", _I32), ("vendor_id", ctypes.c_char * 64),
                ("model_name", ctypes.c_char * 128)]


class _COs(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("version", _I32), ("name", ctypes.c_char * 128),
                ("id", ctypes.c_char * 64), ("version_id", ctypes.c_char * 64),
                ("version_codename", ctypes.c_char * 64), ("pretty_name", ctypes.c_char * 128),
                ("variant_id", ctypes.c_char * 64)]


_CRITERIA = ("charging", "external_monitor", "non_native_resolution", "keyboard", "mouse",
             "external_controller")


class _CDockSignals(ctypes.Structure):
    _fields_ = ([("size", ctypes.c_uint32)] +
                [(field, _I32) for name in _CRITERIA for field in (name, name + "_weight")] +
                [("score", _I32), ("threshold", _I32), ("docked", _I32)])


class _CHardware(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("form_factor", _I32), ("known", _I32),
                ("vendor", ctypes.c_char * 64), ("model", ctypes.c_char * 64),
                ("controller_vendor_id", _I32), ("controller_product_id", _I32),
                ("panel_width", _I32), ("panel_height", _I32), ("panel_orientation", _I32),
                ("panel_refresh_hz", _I32), ("panel_width_mm", _I32), ("panel_height_mm", _I32),
                ("docked", _I32)]


class _CController(ctypes.Structure):
    _fields_ = [("vendor_id", _I32), ("product_id", _I32), ("family", _I32), ("bus", _I32),
                ("built_in", _I32)]


class _CControllers(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("count", _I32), ("prompts", _I32),
                ("controllers", _CController * MAX_CONTROLLERS)]


_SINK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int32, ctypes.c_void_p, ctypes.c_size_t)

# name: (restype, argtypes); those the loaded library lacks raise NOT_IN_LIBRARY when called.
_FUNCTIONS = {
    "cv_init": (_I32, []),
    "cv_version": (ctypes.c_char_p, []),
    "cv_is_linux": (ctypes.c_int, []),
    "cv_is_wine": (ctypes.c_int, []),
    "cv_is_docked": (ctypes.c_int, []),
    "cv_get_device": (_I32, [ctypes.POINTER(_CDevice)]),
    "cv_get_battery": (_I32, [ctypes.POINTER(_CBattery)]),
    "cv_get_cpu": (_I32, [ctypes.POINTER(_CCpu)]),
    "cv_get_os": (_I32, [ctypes.POINTER(_COs)]),
    "cv_get_dock_signals": (_I32, [ctypes.POINTER(_CDockSignals)]),
    "cv_get_hardware": (_I32, [ctypes.POINTER(_CHardware)]),
    "cv_get_controllers": (_I32, [ctypes.POINTER(_CControllers)]),
    "cv_cpu_has_flag": (ctypes.c_int, [ctypes.c_char_p]),
    "cv_cpu_flags": (ctypes.c_size_t, [ctypes.c_char_p, ctypes.c_size_t]),
    "cv_machine_report": (ctypes.c_size_t, [ctypes.c_char_p, ctypes.c_size_t]),
    "cv_set_console_sink": (None, [_SINK, ctypes.c_void_p]),
    "cv_watch_open": (_I32, [ctypes.POINTER(ctypes.c_void_p)]),
    "cv_watch_fd": (ctypes.c_int, [ctypes.c_void_p]),
    "cv_watch_check": (_I32, [ctypes.c_void_p, ctypes.POINTER(_CDockSignals),
                              ctypes.POINTER(ctypes.c_int)]),
    "cv_watch_close": (None, [ctypes.c_void_p]),
}


# ---- loading ----------------------------------------------------------------------------------

_LIBRARY_NAME = "CorvaneC.dll" if os.name == "nt" else "libCorvaneC.so.1"
_load_lock = threading.Lock()
_lib = None


class _Missing:
    """Stands for a function the loaded library does not export."""

    def __init__(self, name):
        self.name = name

    def __call__(self, *args):
        raise CorvaneError(Status.NOT_IN_LIBRARY, self.name)


def _candidates():
    chosen = os.environ.get("CORVANE_LIBRARY")
    if chosen:
        return [chosen]
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), _LIBRARY_NAME)
    return ([beside] if os.path.exists(beside) else []) + [_LIBRARY_NAME]


def _load():
    global _lib
    with _load_lock:
        if _lib is not None:
            return _lib
        tried = []
        for candidate in _candidates():
            try:
                handle = ctypes.CDLL(candidate)
                break
            except OSError as error:
                tried.append("%s (%s)" % (candidate, error))
        else:
            raise LibraryNotFoundError("libCorvaneC could not be loaded; tried " + "; ".join(tried))
        functions = {}
        for name, (restype, argtypes) in _FUNCTIONS.items():
            try:
                function = getattr(handle, name)
            except AttributeError:
                functions[name] = _Missing(name)
                continue
            function.restype = restype
            function.argtypes = argtypes
            functions[name] = function
        _lib = types.SimpleNamespace(path=handle._name, **functions)
        return _lib


def _text(raw):
    return raw.decode("utf-8", "replace")


def _fill(function_name, struct_type):
    """The filled struct and whether a text was cut (CV_TRUNCATED, which filled everything)."""
    record = struct_type(size=ctypes.sizeof(struct_type))
    status = getattr(_load(), function_name)(ctypes.byref(record))
    if status not in (Status.OK, Status.TRUNCATED):
        raise CorvaneError(status, function_name)
    return record, status == Status.TRUNCATED


# ---- the queries -----------------------------------------------------------------------------

def init() -> None:
    """Sets the library up (prints "Corvane V<version> ready"); raises CorvaneError if it could not."""
    status = _load().cv_init()
    if status != Status.OK:
        raise CorvaneError(status, "cv_init")


def version() -> str:
    """The library's version, e.g. "2.1.2"; needs no init()."""
    return _text(_load().cv_version())


def is_linux() -> bool:
    return _load().cv_is_linux() == 1


def is_wine() -> bool:
    return _load().cv_is_wine() == 1


def is_docked() -> bool:
    return _load().cv_is_docked() == 1


def device() -> Device:
    c, _ = _fill("cv_get_device", _CDevice)
    return Device(Platform(c.platform), DeviceKind(c.device), SteamDeckModel(c.steam_deck_model))


def battery() -> Battery:
    c, _ = _fill("cv_get_battery", _CBattery)
    return Battery(c.has_battery == 1, c.is_connected_to_ac == 1, c.battery_percent)


def cpu() -> Cpu:
    c, truncated = _fill("cv_get_cpu", _CCpu)
    return Cpu(c.physical_cores, c.logical_cores, c.flag_count, _text(c.vendor_id),
               _text(c.model_name), truncated)


def os_release() -> OsRelease:
    c, truncated = _fill("cv_get_os", _COs)
    return OsRelease(c.version, _text(c.name), _text(c.id), _text(c.version_id),
                     _text(c.version_codename), _text(c.pretty_name), _text(c.variant_id),
                     truncated)


def _signals(c):
    values = {}
    for name in _CRITERIA:
        values[name] = getattr(c, name) == 1
        values[name + "_weight"] = getattr(c, name + "_weight")
    # A library of the struct's first version fills no `docked`: its size comes back below 64.
    docked = c.docked == 1 if c.size >= ctypes.sizeof(_CDockSignals) else None
    return DockSignals(score=c.score, threshold=c.threshold, docked=docked, **values)


def dock_signals() -> DockSignals:
    """The dock score's criteria, read now, silently (also before init(), which raises)."""
    return _signals(_fill("cv_get_dock_signals", _CDockSignals)[0])


def hardware() -> Hardware:
    """The machine's hardware record; CorvaneError with Status.NOT_IN_LIBRARY from a library
    older than cv_get_hardware()."""
    c, truncated = _fill("cv_get_hardware", _CHardware)
    return Hardware(FormFactor(c.form_factor), c.known == 1, _text(c.vendor), _text(c.model),
                    c.controller_vendor_id, c.controller_product_id, c.panel_width,
                    c.panel_height, PanelOrientation(c.panel_orientation), c.panel_refresh_hz,
                    c.panel_width_mm, c.panel_height_mm, c.docked == 1, truncated)


def controllers() -> Controllers:
    """The game controllers in the player's hands and the prompts to show, read now, silently;
    CorvaneError with Status.NOT_IN_LIBRARY from a library older than cv_get_controllers()."""
    c, _ = _fill("cv_get_controllers", _CControllers)
    listed = tuple(Controller(pad.vendor_id, pad.product_id, PadFamily(pad.family),
                              ControllerBus(pad.bus), pad.built_in == 1)
                   for pad in c.controllers[:max(0, min(c.count, MAX_CONTROLLERS))])
    return Controllers(c.count, PadFamily(c.prompts), listed)


def cpu_has_flag(name: str) -> bool:
    """Whether the processor lists the flag word `name` (e.g. "sse2"); False before init().
    TypeError for a name that is not a str, ValueError for one holding a NUL (C would read only
    the part before it)."""
    if not isinstance(name, str):
        raise TypeError("cpu_has_flag: the flag must be a str, not %s" % type(name).__name__)
    if "\0" in name:
        raise ValueError("cpu_has_flag: the flag holds a NUL character")
    return _load().cv_cpu_has_flag(name.encode("utf-8")) == 1


def _sized_text(function, first_size):
    # One call in the common case: the library reads the machine on every call.
    buffer = ctypes.create_string_buffer(first_size)
    needed = function(buffer, first_size)
    while needed > len(buffer):
        buffer = ctypes.create_string_buffer(needed)
        needed = function(buffer, needed)
    return _text(buffer.value) if needed > 0 else ""


def cpu_flags() -> List[str]:
    """The processor's flag words, sorted by their bytes; [] before init()."""
    return _sized_text(_load().cv_cpu_flags, 4096).split()


def machine_report() -> str:
    """The machine report (a JSON text); "" before init()."""
    return _sized_text(_load().cv_machine_report, 1 << 16)


_sink_lock = threading.Lock()
_sink = None  # the ctypes callback installed, kept alive while it is
_in_sink = threading.local()


def set_console_sink(sink: Optional[Callable[[ConsoleStream, str], None]]) -> None:
    """Sends the library's console texts to sink(stream, text) instead of the process's
    standard output and error; None restores those. The sink runs on the querying thread,
    possibly several at once; an exception it raises is printed and dropped. From within a
    sink the call is ignored, as the library ignores it."""
    if sink is not None and not callable(sink):
        raise TypeError("set_console_sink: the sink must be callable or None, not %s"
                        % type(sink).__name__)
    if getattr(_in_sink, "active", False):
        return
    lib = _load()
    with _sink_lock:
        global _sink
        if sink is None:
            lib.cv_set_console_sink(_SINK(), None)
            _sink = None
            return

        def deliver(context, stream, text, size):
            _in_sink.active = True
            try:
                sink(ConsoleStream(stream), _text(ctypes.string_at(text, size)))
            except BaseException:  # must not unwind into the library
                sys.excepthook(*sys.exc_info())
            finally:
                _in_sink.active = False

        callback = _SINK(deliver)
        lib.cv_set_console_sink(callback, None)
        # The previous callback is no longer running once the call returned.
        _sink = callback


# ---- the dock watch --------------------------------------------------------------------------

class DockWatch:
    """Tells when the dock signals change, reading them again only when the kernel announces a
    display, power or input device's change (or, where it cannot, every 2 seconds).

        with corvane.DockWatch() as watch:
            if watch.fileno() >= 0:       # -1 where it goes by the clock (a sandbox)
                selector.register(watch, selectors.EVENT_READ)
            changed, signals = watch.check()

    One watch is used by one thread at a time; close() may come from any thread, also while
    another is in check(): it waits for that check to end, and later calls raise ValueError.
    """

    def __init__(self):
        self._lib = _load()
        self._lock = threading.Lock()  # a close never runs during a check or fileno
        self._handle = None
        handle = ctypes.c_void_p()
        status = self._lib.cv_watch_open(ctypes.byref(handle))
        if status != Status.OK:
            raise CorvaneError(status, "cv_watch_open")
        self._handle = handle

    def fileno(self) -> int:
        """A descriptor that becomes readable when an event came; -1 when the watch goes by the
        clock (wait 2 seconds at most then)."""
        with self._lock:
            if self._handle is None:
                raise ValueError("the dock watch is closed")
            return self._lib.cv_watch_fd(self._handle)

    def check(self) -> Tuple[bool, DockSignals]:
        """Never blocks: (changed, the latest signals); changed is True when this check read a
        reading that differs from the one before it."""
        signals = _CDockSignals(size=ctypes.sizeof(_CDockSignals))
        changed = ctypes.c_int(0)
        with self._lock:
            if self._handle is None:
                raise ValueError("the dock watch is closed")
            status = self._lib.cv_watch_check(self._handle, ctypes.byref(signals),
                                              ctypes.byref(changed))
        if status != Status.OK:
            raise CorvaneError(status, "cv_watch_check")
        return changed.value == 1, _signals(signals)

    def close(self) -> None:
        with self._lock:
            if self._handle is not None:
                self._lib.cv_watch_close(self._handle)
                self._handle = None

    @property
    def closed(self) -> bool:
        return self._handle is None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_handle", None) is not None and hasattr(self, "_lock"):
            self.close()
