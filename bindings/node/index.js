'use strict';
// CorvaneLib for Node and Electron: what machine this is (desktop, laptop, Steam Deck), whether
// the Deck is docked, its battery, processor, OS release and hardware, through libCorvaneC and
// koffi (prebuilt, so nothing is compiled at install).
//
//     const corvane = require('corvane');
//     corvane.init();
//     if (corvane.device().device === corvane.DeviceKind.STEAM_DECK) console.log(corvane.isDocked());
//
// The library is found by the environment variable CORVANE_LIBRARY (a path), else beside this
// package, else in its prebuilds/<platform>-<arch>/ folder (prebuilds/linux-x64/libCorvaneC.so.1,
// prebuilds/win32-x64/CorvaneC.dll), else by its name (libCorvaneC.so.1 through LD_LIBRARY_PATH
// and the system's library path; CorvaneC.dll on Windows). It is loaded at the first call.

const fs = require('fs');
const path = require('path');
const { isMainThread } = require('worker_threads');

const Status = Object.freeze({
  OK: 0,
  NOT_INITIALISED: 1,
  UNAVAILABLE: 2,
  BAD_ARGUMENT: 3,
  TRUNCATED: 4,
  NOT_IN_LIBRARY: -1, // not a C value: the function is missing from an older library
});
const Platform = Object.freeze({ UNKNOWN: 0, OTHER: 1, LINUX: 2 });
const DeviceKind = Object.freeze({ UNKNOWN: 0, DESKTOP: 1, LAPTOP: 2, STEAM_DECK: 4 });
const SteamDeckModel = Object.freeze({ NONE: 0, UNKNOWN: 1, APU_0405: 2, APU_0932: 3 });
const FormFactor = Object.freeze({ UNKNOWN: 0, DESKTOP: 1, LAPTOP: 2, HANDHELD: 3, CONSOLE: 4 });
const PanelOrientation = Object.freeze({
  NONE: -1, NORMAL: 0, BOTTOM_UP: 1, LEFT_UP: 2, RIGHT_UP: 3,
});
// Whose button labels a controller carries: the prompts to show.
const PadFamily = Object.freeze({
  NONE: 0, GENERIC: 1, XBOX: 2, PLAYSTATION: 3, NINTENDO: 4, STEAM: 5,
});
const ControllerBus = Object.freeze({ OTHER: 0, USB: 1, BLUETOOTH: 2 });
const MAX_CONTROLLERS = 8;
const ConsoleStream = Object.freeze({ OUT: 1, ERR: 2 });

const STATUS_TEXT = {
  [Status.NOT_INITIALISED]: 'init() has not been called',
  [Status.UNAVAILABLE]: 'the library could not answer',
  [Status.BAD_ARGUMENT]: 'a null pointer or a too-small size',
  [Status.NOT_IN_LIBRARY]: 'not available in this library',
};

function statusName(status) {
  const name = Object.keys(Status).find((key) => Status[key] === status);
  return name !== undefined ? 'CV_' + name : 'status ' + status;
}

// A query without an answer: `code` is the C status's name (e.g. 'CV_NOT_INITIALISED'),
// `status` its number, `function` the C function.
class CorvaneError extends Error {
  constructor(status, fn) {
    super(`${fn}: ${statusName(status)}: ${STATUS_TEXT[status] || 'no answer'}`);
    this.name = 'CorvaneError';
    this.code = statusName(status);
    this.status = status;
    this.function = fn;
  }
}

const LIBRARY_NAME = process.platform === 'win32' ? 'CorvaneC.dll' : 'libCorvaneC.so.1';

function candidates() {
  const chosen = process.env.CORVANE_LIBRARY;
  if (chosen) return [chosen];
  const packaged = [
    path.join(__dirname, LIBRARY_NAME),
    path.join(__dirname, 'prebuilds', `${process.platform}-${process.arch}`, LIBRARY_NAME),
  ];
  return packaged.filter((file) => fs.existsSync(file)).concat([LIBRARY_NAME]);
}

let native = null;

// koffi beside this package, else the application's (a folder installed with plain
// `npm install path/to/bindings/node` is linked without its dependencies).
function requireKoffi() {
  try {
    return require('koffi');
  } catch (error) {
    const paths = [process.cwd()].concat(require.main ? require.main.paths : []);
    try {
      return require(require.resolve('koffi', { paths }));
    } catch (ignored) {
      error.message = 'corvane needs koffi: install the package with `npm install ' +
        '--install-links path/to/bindings/node`, or add koffi to the application ' +
        '(`npm install koffi`). ' + error.message;
      throw error;
    }
  }
}

function load() {
  if (native !== null) return native;
  const koffi = requireKoffi();
  const tried = [];
  let lib = null;
  for (const candidate of candidates()) {
    try {
      lib = koffi.load(candidate);
      break;
    } catch (error) {
      tried.push(`${candidate} (${error.message})`);
    }
  }
  if (lib === null) {
    const error = new Error('libCorvaneC could not be loaded; tried ' + tried.join('; '));
    error.code = 'CV_LIBRARY_NOT_FOUND';
    throw error;
  }

  // The structs of corvane.h; `size` is set here.
  const text = (length) => koffi.array('char', length, 'String');
  const criteria = {};
  for (const name of CRITERIA) {
    criteria[name] = 'int32_t';
    criteria[name + '_weight'] = 'int32_t';
  }
  const types = {
    cv_device: koffi.struct('cv_device', {
      size: 'uint32_t', platform: 'int32_t', device: 'int32_t', steam_deck_model: 'int32_t',
    }),
    cv_battery: koffi.struct('cv_battery', {
      size: 'uint32_t', has_battery: 'int32_t', is_connected_to_ac: 'int32_t',
      battery_percent: 'int32_t',
    }),
    cv_cpu: koffi.struct('cv_cpu', {
      size: 'uint32_t', physical_cores: 'int32_t', logical_cores: 'int32_t',
      flag_count: 'int32_t', vendor_id: text(64), model_name: text(128),
    }),
    cv_os: koffi.struct('cv_os', {
      size: 'uint32_t', version: 'int32_t', name: text(128), id: text(64), version_id: text(64),
      version_codename: text(64), pretty_name: text(128), variant_id: text(64),
    }),
    cv_dock_signals: koffi.struct('cv_dock_signals', Object.assign(
      { size: 'uint32_t' }, criteria, { score: 'int32_t', threshold: 'int32_t', docked: 'int32_t' })),
    cv_hardware: koffi.struct('cv_hardware', {
      size: 'uint32_t', form_factor: 'int32_t', known: 'int32_t', vendor: text(64), model: text(64),
      controller_vendor_id: 'int32_t', controller_product_id: 'int32_t', panel_width: 'int32_t',
      panel_height: 'int32_t', panel_orientation: 'int32_t', panel_refresh_hz: 'int32_t',
      panel_width_mm: 'int32_t', panel_height_mm: 'int32_t', docked: 'int32_t',
    }),
    cv_controllers: koffi.struct('cv_controllers', {
      size: 'uint32_t', count: 'int32_t', prompts: 'int32_t',
      controllers: koffi.array(koffi.struct('cv_controller', {
        vendor_id: 'int32_t', product_id: 'int32_t', family: 'int32_t', bus: 'int32_t',
        built_in: 'int32_t',
      }), MAX_CONTROLLERS),
    }),
  };
  koffi.opaque('cv_watch');
  const sinkType = koffi.proto(
    'void cv_console_sink(void *context, int32_t stream, const uint8_t *text, size_t size)');

  const declarations = [
    'int32_t cv_init()',
    'const char *cv_version()',
    'int cv_is_linux()',
    'int cv_is_wine()',
    'int cv_is_docked()',
    'int32_t cv_get_device(_Inout_ cv_device *device)',
    'int32_t cv_get_battery(_Inout_ cv_battery *battery)',
    'int32_t cv_get_cpu(_Inout_ cv_cpu *cpu)',
    'int32_t cv_get_os(_Inout_ cv_os *os)',
    'int32_t cv_get_dock_signals(_Inout_ cv_dock_signals *signals)',
    'int32_t cv_get_hardware(_Inout_ cv_hardware *hardware)',
    'int32_t cv_get_controllers(_Inout_ cv_controllers *controllers)',
    'int cv_cpu_has_flag(const char *flag)',
    'size_t cv_cpu_flags(_Out_ uint8_t *buffer, size_t size)',
    'size_t cv_machine_report(_Out_ uint8_t *buffer, size_t size)',
    'void cv_set_console_sink(cv_console_sink *sink, void *context)',
    'int32_t cv_watch_open(_Out_ cv_watch **watch)',
    'int cv_watch_fd(cv_watch *watch)',
    'int32_t cv_watch_check(cv_watch *watch, _Inout_ cv_dock_signals *signals, _Out_ int *changed)',
    'void cv_watch_close(cv_watch *watch)',
  ];
  const functions = {};
  for (const declaration of declarations) {
    const name = /(cv_[a-z_]+)\(/.exec(declaration)[1];
    try {
      functions[name] = lib.func(declaration);
    } catch (error) {
      // A library older than this binding: that one function says so when called.
      functions[name] = () => { throw new CorvaneError(Status.NOT_IN_LIBRARY, name); };
    }
  }
  native = { koffi, lib, types, sinkType, fn: functions };
  return native;
}

const CRITERIA = ['charging', 'external_monitor', 'non_native_resolution', 'keyboard', 'mouse',
  'external_controller'];

const SIZES = {
  cv_device: 16, cv_battery: 16, cv_cpu: 208, cv_os: 520, cv_dock_signals: 64, cv_hardware: 176,
  cv_controllers: 172,
};

// The filled struct and whether a text was cut (CV_TRUNCATED, which filled everything).
function fill(name, type) {
  const n = load();
  const record = { size: SIZES[type] };
  const status = n.fn[name](record);
  if (status !== Status.OK && status !== Status.TRUNCATED) throw new CorvaneError(status, name);
  return [record, status === Status.TRUNCATED];
}

function camel(name) {
  return name.replace(/_([a-z])/g, (_, letter) => letter.toUpperCase());
}

function init() {
  const status = load().fn.cv_init();
  if (status !== Status.OK) throw new CorvaneError(status, 'cv_init');
}

function version() {
  return load().fn.cv_version();
}

function isLinux() { return load().fn.cv_is_linux() === 1; }
function isWine() { return load().fn.cv_is_wine() === 1; }
function isDocked() { return load().fn.cv_is_docked() === 1; }

function device() {
  const [c] = fill('cv_get_device', 'cv_device');
  return { platform: c.platform, device: c.device, steamDeckModel: c.steam_deck_model };
}

function battery() {
  const [c] = fill('cv_get_battery', 'cv_battery');
  return {
    hasBattery: c.has_battery === 1,
    isConnectedToAc: c.is_connected_to_ac === 1,
    batteryPercent: c.battery_percent,
  };
}

function cpu() {
  const [c, truncated] = fill('cv_get_cpu', 'cv_cpu');
  return {
    physicalCores: c.physical_cores, logicalCores: c.logical_cores, flagCount: c.flag_count,
    vendorId: c.vendor_id, modelName: c.model_name, truncated,
  };
}

function osRelease() {
  const [c, truncated] = fill('cv_get_os', 'cv_os');
  return {
    version: c.version, name: c.name, id: c.id, versionId: c.version_id,
    versionCodename: c.version_codename, prettyName: c.pretty_name, variantId: c.variant_id,
    truncated,
  };
}

function signalsOf(c) {
  const signals = {};
  for (const name of CRITERIA) {
    signals[camel(name)] = c[name] === 1;
    signals[camel(name) + 'Weight'] = c[name + '_weight'];
  }
  signals.score = c.score;
  signals.threshold = c.threshold;
  // A library of the struct's first version fills no `docked` (size 60): null, not false.
  signals.docked = c.size >= SIZES.cv_dock_signals ? c.docked === 1 : null;
  return signals;
}

function dockSignals() {
  return signalsOf(fill('cv_get_dock_signals', 'cv_dock_signals')[0]);
}

function hardware() {
  const [c, truncated] = fill('cv_get_hardware', 'cv_hardware');
  return {
    formFactor: c.form_factor, known: c.known === 1, vendor: c.vendor, model: c.model,
    controllerVendorId: c.controller_vendor_id, controllerProductId: c.controller_product_id,
    panelWidth: c.panel_width, panelHeight: c.panel_height,
    panelOrientation: c.panel_orientation, panelRefreshHz: c.panel_refresh_hz,
    panelWidthMm: c.panel_width_mm, panelHeightMm: c.panel_height_mm, docked: c.docked === 1,
    truncated,
  };
}

function controllers() {
  const [c] = fill('cv_get_controllers', 'cv_controllers');
  const listed = Math.max(0, Math.min(c.count, MAX_CONTROLLERS));
  return {
    count: c.count,
    prompts: c.prompts,
    controllers: c.controllers.slice(0, listed).map((pad) => ({
      vendorId: pad.vendor_id, productId: pad.product_id, family: pad.family, bus: pad.bus,
      builtIn: pad.built_in === 1,
    })),
  };
}

function invalidArgument(message) {
  const error = new TypeError(message);
  error.code = 'ERR_INVALID_ARG_VALUE';
  return error;
}

function cpuHasFlag(name) {
  if (typeof name !== 'string') throw new TypeError('cpuHasFlag: the flag must be a string');
  // C would read only the part before it.
  if (name.includes('\0')) throw invalidArgument('cpuHasFlag: the flag holds a NUL character');
  return load().fn.cv_cpu_has_flag(name) === 1;
}

// One call in the common case (the library reads the machine on every call), a second one with
// the size it asked for when the text was longer.
function sizedText(fn, first) {
  let buffer = Buffer.alloc(first);
  for (;;) {
    const needed = Number(fn(buffer, buffer.length));
    if (needed === 0) return '';
    if (needed <= buffer.length) return buffer.toString('utf8', 0, needed - 1);
    buffer = Buffer.alloc(needed);
  }
}

function cpuFlags() {
  const text = sizedText(load().fn.cv_cpu_flags, 4096);
  return text === '' ? [] : text.split(' ');
}

function machineReport() {
  return sizedText(load().fn.cv_machine_report, 1 << 16);
}

// One callback stands in the library while a sink is set; it calls the current sink. Replacing a
// sink with another only changes `currentSink`, so it never waits on a worker's query that is
// sending a text to the main thread; clearing it gives the library back its console.
let dispatcher = null;
let currentSink = null;
let inSink = false;

// Sends the library's console texts to sink(stream, text) instead of the process's standard
// output and error; null restores those. The sink runs during the query that wrote the text.
// From within a sink the call is ignored, as the library ignores it. Only the main thread sets
// it: the library keeps one sink for the process, and a worker's function would outlive the
// worker or wait on it (an Error with code 'CV_SINK_FROM_WORKER' in a worker).
function setConsoleSink(sink) {
  if (inSink) return;
  if (sink !== null && sink !== undefined && typeof sink !== 'function') {
    throw new TypeError('setConsoleSink: the sink must be a function or null');
  }
  if (!isMainThread) {
    const error = new Error('setConsoleSink: only the main thread may set the console sink');
    error.code = 'CV_SINK_FROM_WORKER';
    throw error;
  }
  const n = load();
  if (sink === null || sink === undefined) {
    if (dispatcher === null) return;
    // The callback is no longer running or called once the call returned.
    n.fn.cv_set_console_sink(null, null);
    n.koffi.unregister(dispatcher);
    dispatcher = null;
    currentSink = null;
    return;
  }
  currentSink = sink;
  if (dispatcher !== null) return;
  dispatcher = n.koffi.register((context, stream, text, size) => {
    const target = currentSink;
    if (target === null) return;
    inSink = true;
    try {
      const length = Number(size);
      const bytes = length > 0 ? n.koffi.decode(text, 'uint8_t', length) : new Uint8Array(0);
      target(stream, Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength).toString('utf8'));
    } catch (error) {
      // An exception must not unwind into the library: reported, the text dropped.
      process.emitWarning(error);
    } finally {
      inSink = false;
    }
  }, n.koffi.pointer(n.sinkType));
  n.fn.cv_set_console_sink(dispatcher, null);
}

// A watch of the dock: tells when the dock signals change, reading them again only when the
// kernel announces a display, power or input device's change (or, where it cannot, every 2
// seconds). check() never blocks: call it each frame, or when `fd` is readable. A watch that is
// dropped without close() is closed after the garbage collector takes it.
const OPENING = Symbol('DockWatch.open');

// The handles of the watches not closed, closed when their watch is collected.
const dropped = new FinalizationRegistry((handle) => {
  if (native !== null) native.fn.cv_watch_close(handle);
});

class DockWatch {
  // Only open() makes a watch: a handle is the library's own pointer.
  constructor(token, handle) {
    if (token !== OPENING) throw new TypeError('DockWatch: use DockWatch.open()');
    this._handle = handle;
    dropped.register(this, handle, this);
  }

  static open() {
    const n = load();
    const out = [null];
    const status = n.fn.cv_watch_open(out);
    if (status !== Status.OK) throw new CorvaneError(status, 'cv_watch_open');
    return new DockWatch(OPENING, out[0]);
  }

  // A descriptor that becomes readable when an event came; -1 when the watch goes by the clock.
  get fd() {
    this._open();
    return load().fn.cv_watch_fd(this._handle);
  }

  // {changed, signals}: the latest signals, and whether this check read a new reading that
  // differs from the one before it.
  check() {
    this._open();
    const record = { size: SIZES.cv_dock_signals };
    const changed = [0];
    const status = load().fn.cv_watch_check(this._handle, record, changed);
    if (status !== Status.OK) throw new CorvaneError(status, 'cv_watch_check');
    return { changed: changed[0] === 1, signals: signalsOf(record) };
  }

  close() {
    if (this._handle !== null) {
      dropped.unregister(this);
      load().fn.cv_watch_close(this._handle);
      this._handle = null;
    }
  }

  get closed() {
    return this._handle === null;
  }

  _open() {
    if (this._handle === null) throw new Error('the dock watch is closed');
  }
}

module.exports = {
  init, version, isLinux, isWine, isDocked, device, battery, cpu, cpuHasFlag, cpuFlags,
  osRelease, dockSignals, hardware, controllers, machineReport, setConsoleSink, DockWatch,
  CorvaneError, Status, Platform, DeviceKind, SteamDeckModel, FormFactor, PanelOrientation,
  ConsoleStream, PadFamily, ControllerBus, MAX_CONTROLLERS,
};
