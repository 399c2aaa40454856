'use strict';
// A host of the Node binding (bindings/node, installed with its koffi where CORVANE_NODE_PACKAGE
// names) for the tests: the lines corvane-c-host prints, through the binding's public names.
// tests/bindings/README.md describes the queries.
const childProcess = require('child_process');
const fs = require('fs');
const { Worker } = require('worker_threads');
const corvane = require(process.env.CORVANE_NODE_PACKAGE || 'corvane');

function out(line) {
  fs.writeSync(1, Buffer.concat([Buffer.isBuffer(line) ? line : Buffer.from(line), Buffer.from('\n')]));
}

function text(key, value) {
  const bytes = [];
  for (const byte of Buffer.from(value, 'utf8')) {
    if (byte === 0x5c) bytes.push(...Buffer.from('\\\\'));
    else if (byte === 0x0d) bytes.push(...Buffer.from('\\r'));
    else if (byte === 0x0a) bytes.push(...Buffer.from('\\n'));
    else if (byte === 0x09) bytes.push(...Buffer.from('\\t'));
    else if (byte < 0x20 || byte === 0x7f) bytes.push(...Buffer.from('\\x' + byte.toString(16).padStart(2, '0')));
    else bytes.push(byte);
  }
  out(Buffer.concat([Buffer.from(key + '='), Buffer.from(bytes)]));
}

function nameOf(table, value) {
  const name = Object.keys(table).find((key) => table[key] === value);
  return name !== undefined ? name : String(value);
}

function answer(query, fn) {
  try {
    return fn();
  } catch (error) {
    if (!(error instanceof corvane.CorvaneError)) throw error;
    out(query + '=null');
    out(`c.${query}.status=${error.code}`);
    return null;
  }
}

const n = (flag) => (flag ? 1 : 0);

// The line corvane-c-host's CV_TRUNCATED status stands for.
function truncated(query, record) {
  if (record.truncated) out(`c.${query}.truncated=1`);
}

// Each worker tries to set a console sink, asks a silent query and says how the sink went.
const WORKER = `
  const { parentPort } = require('worker_threads');
  const corvane = require(process.env.CORVANE_NODE_PACKAGE || 'corvane');
  let result = 'set';
  try { corvane.setConsoleSink(() => {}); } catch (error) { result = error.code || error.name; }
  corvane.dockSignals();
  parentPort.postMessage(result);
`;

function runWorkers(count) {
  const workers = [];
  for (let i = 0; i < count; ++i) {
    workers.push(new Promise((resolve, reject) => {
      const worker = new Worker(WORKER, { eval: true });
      let result = 'none';
      worker.on('message', (message) => { result = message; });
      worker.on('error', reject);
      worker.on('exit', () => resolve(result));
    }));
  }
  return Promise.all(workers);
}

function openDescriptors() {
  return fs.readdirSync('/proc/self/fd').length;
}

const QUERIES = {
  'sink-self'() {
    // A sink that replaces itself: the call is ignored, so it takes both banners.
    const texts = [];
    corvane.setConsoleSink((stream, value) => {
      corvane.setConsoleSink(null);
      texts.push(value);
    });
    corvane.init();
    corvane.init();
    corvane.setConsoleSink(null);
    out(`c.sink_self=${texts.length}`);
  },
  cpu() {
    const cpu = answer('cpu', corvane.cpu);
    if (!cpu) return;
    text('cpu.vendor_id', cpu.vendorId);
    text('cpu.model_name', cpu.modelName);
    out(`cpu.physical_cores=${cpu.physicalCores}`);
    out(`cpu.logical_cores=${cpu.logicalCores}`);
    out(`cpu.flag_count=${cpu.flagCount}`);
    truncated('cpu', cpu);
  },
  flags() {
    const flags = corvane.cpuFlags();
    if (flags.length > 0) text('cpu.flags', flags.join(' '));
    else out('cpu=null');
  },
  device() {
    const device = answer('device', corvane.device);
    if (!device) return;
    out('device.platform=' + nameOf(corvane.Platform, device.platform));
    out('device.device=' + nameOf(corvane.DeviceKind, device.device));
    out('device.steam_deck_model=' + nameOf(corvane.SteamDeckModel, device.steamDeckModel));
  },
  os() {
    const os = answer('os', corvane.osRelease);
    if (!os) return;
    text('os.name', os.name);
    out(`os.version=${os.version}`);
    text('os.id', os.id);
    text('os.version_id', os.versionId);
    text('os.version_codename', os.versionCodename);
    text('os.pretty_name', os.prettyName);
    text('os.variant_id', os.variantId);
    truncated('os', os);
  },
  battery() {
    const battery = answer('battery', corvane.battery);
    if (!battery) return;
    out(`battery.has_battery=${n(battery.hasBattery)}`);
    out(`battery.is_connected_to_ac=${n(battery.isConnectedToAc)}`);
    out(`battery.battery_percent=${battery.batteryPercent}`);
  },
  criteria() {
    const s = answer('criteria', corvane.dockSignals);
    if (!s) return;
    out(`criteria.charging=${n(s.charging)}`);
    out(`criteria.external_monitor=${n(s.externalMonitor)}`);
    out(`criteria.native_resolution=${n(!s.nonNativeResolution)}`);
    out(`criteria.keyboard=${n(s.keyboard)}`);
    out(`criteria.mouse=${n(s.mouse)}`);
    out(`criteria.controller=${n(s.externalController)}`);
    out(`c.criteria.weights=${s.chargingWeight} ${s.externalMonitorWeight} ` +
        `${s.nonNativeResolutionWeight} ${s.keyboardWeight} ${s.mouseWeight} ` +
        `${s.externalControllerWeight}`);
    out(`c.criteria.score=${s.score}`);
    out(`c.criteria.threshold=${s.threshold}`);
    out(`c.criteria.docked=${s.docked === null ? 'null' : n(s.docked)}`);
  },
  hardware() {
    const h = answer('hardware', corvane.hardware);
    if (!h) return;
    out(`hardware.form_factor=${h.formFactor}`);
    out(`hardware.known=${n(h.known)}`);
    text('hardware.vendor', h.vendor);
    text('hardware.model', h.model);
    for (const [key, value] of [
      ['controller_vendor_id', h.controllerVendorId], ['controller_product_id', h.controllerProductId],
      ['panel_width', h.panelWidth], ['panel_height', h.panelHeight],
      ['panel_orientation', h.panelOrientation], ['panel_refresh_hz', h.panelRefreshHz],
      ['panel_width_mm', h.panelWidthMm], ['panel_height_mm', h.panelHeightMm],
      ['docked', n(h.docked)]]) {
      out(`hardware.${key}=${value}`);
    }
    truncated('hardware', h);
  },
  controllers() {
    const c = answer('controllers', corvane.controllers);
    if (!c) return;
    const name = (values, value) => Object.keys(values).find((key) => values[key] === value) || '?';
    out(`controllers.count=${c.count}`);
    out(`controllers.prompts=${name(corvane.PadFamily, c.prompts)}`);
    for (const pad of c.controllers) {
      const ids = [pad.vendorId, pad.productId].map((id) => id.toString(16).padStart(4, '0'));
      out(`controller=${ids.join(':')} ${name(corvane.PadFamily, pad.family)} ` +
          `${name(corvane.ControllerBus, pad.bus)}${pad.builtIn ? ' built-in' : ''}`);
    }
  },
  docked() { out(`docked=${n(corvane.isDocked())}`); },
  linux() { out(`linux=${n(corvane.isLinux())}`); },
  wine() { out(`wine=${n(corvane.isWine())}`); },
  version() { text('c.version', corvane.version()); },
  report() {
    const report = answer('report', corvane.machineReport);
    if (report !== null) out(`c.report.json=${n(report.startsWith('{'))}`);
  },
  'watch-open'() {
    const watch = answer('watch', corvane.DockWatch.open);
    if (watch === null) return;
    watch.close();
    out('watch.opened=1');
  },
  'has-flag-nul'() {
    let answered;
    try {
      answered = String(n(corvane.cpuHasFlag('sse2\0x')));
    } catch (error) {
      if (!(error instanceof TypeError)) throw error;
      answered = 'error';
    }
    out(`c.has_flag_nul=${answered}`);
  },
  'forged-watch'() {
    // A number is no handle: the constructor refuses it, nothing reaches the library.
    let answered = 'none';
    try { new corvane.DockWatch(12345).check(); } catch (error) { answered = error.name; }
    out(`forged.check=${answered}`);
  },
  'workers-swap'() {
    // A worker's queries send their texts to the main thread's sink while this thread replaces
    // it again and again, then clears it: no hang, every text taken by one sink or the other.
    return new Promise((resolve, reject) => {
      let texts = 0;
      corvane.setConsoleSink(() => { texts += 1; });
      const worker = new Worker(`
        const corvane = require(process.env.CORVANE_NODE_PACKAGE || 'corvane');
        for (let i = 0; i < 100; ++i) corvane.device();
      `, { eval: true });
      let swaps = 0;
      const timer = setInterval(() => {
        swaps += 1;
        corvane.setConsoleSink(() => { texts += 1; });
      }, 1);
      worker.on('error', reject);
      worker.on('exit', () => {
        clearInterval(timer);
        corvane.setConsoleSink(null);
        out(`workers_swap texts=${n(texts >= 100)} swaps=${n(swaps > 0)}`);
        resolve();
      });
    });
  },
  async 'worker-sink-exit'() {
    // A worker that sets a sink and exits, then this thread's next query with its console.
    const [result] = await runWorkers(1);
    out(`worker.sink=${result}`);
    corvane.init();
    out('worker.next_query=ok');
  },
  watch() {
    // The watch over a dock (CORVANE_DOCK_SCRIPT changes the files and sends the events); its
    // descriptor (an epoll descriptor holding the kernel's event socket and the watch's timer) is
    // what a game's own loop would wait on.
    const line = (r) => `changed=${n(r.changed)} docked=${n(r.signals.docked)} score=${r.signals.score}`;
    const watch = corvane.DockWatch.open();
    let open = false;
    try { open = watch.fd >= 0 && fs.fstatSync(watch.fd) !== undefined; } catch (error) { /* EBADF */ }
    out(`watch.open fd=${open ? 'yes' : 'no'}`);
    out('watch.idle ' + line(watch.check()));
    const docking = childProcess.spawnSync('/bin/sh', [process.env.CORVANE_DOCK_SCRIPT],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    out(`watch.docking exit=${docking.status}`);
    const deadline = Date.now() + 10000;
    let result = watch.check();
    while (!result.changed && Date.now() < deadline) {
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 50);
      result = watch.check();
    }
    out('watch.docked ' + line(result));
    out('watch.again ' + line(watch.check()));
    const fd = watch.fd;
    watch.close();
    let closedFd = true;
    try { fs.fstatSync(fd); closedFd = false; } catch (error) { /* EBADF: released */ }
    out(`watch.closed=${n(watch.closed && closedFd)}`);
  },
};

function runQuery(query) {
  if (query.startsWith('has-flag:')) {
    const name = query.slice(9);
    out(`c.has_flag.${name}=${n(corvane.cpuHasFlag(name))}`);
  } else if (query.startsWith('workers:')) {
    return runWorkers(Number(query.slice(8))).then((results) => {
      out(`workers ${results.length}: ${[...new Set(results)].join(' ')}`);
    });
  } else if (query.startsWith('drop:')) {
    // Watches dropped without close(): closed once the collector has taken them.
    const before = openDescriptors();
    for (let i = 0; i < Number(query.slice(5)); ++i) corvane.DockWatch.open();
    const opened = openDescriptors() - before;
    return collected().then(() => {
      out(`drop opened=${n(opened > 0)} left_open=${openDescriptors() - before}`);
    });
  } else if (query.startsWith('churn:')) {
    const before = openDescriptors();
    for (let i = 0; i < Number(query.slice(6)); ++i) corvane.DockWatch.open().close();
    out(`churn open_fds_grew=${openDescriptors() - before}`);
  } else if (query.startsWith('sink:')) {
    const texts = [];
    corvane.setConsoleSink((stream, value) => texts.push([stream, value]));
    runQuery(query.slice(5));
    corvane.setConsoleSink(null);
    for (const [stream, value] of texts) {
      text(stream === corvane.ConsoleStream.ERR ? 'c.sink.err' : 'c.sink.out', value);
    }
  } else if (QUERIES[query]) {
    return QUERIES[query]();
  } else {
    out('host: unknown query ' + query);
    return false;
  }
  return true;
}

// Collections until the finalizers have run (they run after the collection, between tasks).
async function collected() {
  for (let i = 0; i < 10; ++i) {
    global.gc();
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

async function main() {
  let args = process.argv.slice(2);
  out('host: before');
  if (args[0] === '--no-init') {
    args = args.slice(1);
  } else {
    try {
      corvane.init();
      out('init=1');
    } catch (error) {
      if (!(error instanceof corvane.CorvaneError)) throw error;
      out('init=0');
    }
  }
  for (const query of args) {
    out('host: query ' + query);
    if ((await runQuery(query)) === false) return 2;
  }
  out('host: after');
  return 0;
}

main().then((code) => { process.exitCode = code; });
