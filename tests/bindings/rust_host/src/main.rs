// A host of the Rust binding (bindings/rust) for the tests: the lines corvane-c-host prints,
// through the crate's public names. tests/bindings/README.md describes the queries.
use std::io::Write;
use std::sync::{Arc, Mutex};
use std::time::{Duration, Instant};

use corvane::{ConsoleStream, DockSignals, DockWatch, Status};

fn out(line: &[u8]) {
    // Written at once and unbuffered: the library writes to the same descriptor.
    let mut all = line.to_vec();
    all.push(b'\n');
    let stdout = std::io::stdout();
    let mut lock = stdout.lock();
    lock.write_all(&all).unwrap();
    lock.flush().unwrap();
}

fn line(text: String) {
    out(text.as_bytes());
}

fn text(key: &str, value: &str) {
    let mut bytes = format!("{}=", key).into_bytes();
    for &b in value.as_bytes() {
        match b {
            b'\\' => bytes.extend_from_slice(b"\\\\"),
            b'\r' => bytes.extend_from_slice(b"\\r"),
            b'\n' => bytes.extend_from_slice(b"\\n"),
            b'\t' => bytes.extend_from_slice(b"\\t"),
            b if b < 0x20 || b == 0x7f => {
                bytes.extend_from_slice(format!("\\x{:02x}", b).as_bytes())
            }
            b => bytes.push(b),
        }
    }
    out(&bytes);
}

fn n(flag: bool) -> i32 {
    flag as i32
}

// The line corvane-c-host's CV_TRUNCATED status stands for.
fn truncated(query: &str, truncated: bool) {
    if truncated {
        line(format!("c.{}.truncated=1", query));
    }
}

fn answer<T>(query: &str, result: Result<T, Status>) -> Option<T> {
    match result {
        Ok(value) => Some(value),
        Err(status) => {
            line(format!("{}=null", query));
            line(format!("c.{}.status={}", query, status.name()));
            None
        }
    }
}

// The enumerator names of corvane-c-host, from the Debug names.
fn upper(name: String) -> String {
    match name.as_str() {
        "SteamDeck" => "STEAM_DECK".into(),
        _ if name.starts_with("Apu") => format!("APU_{}", &name[3..]),
        _ => name.to_uppercase(),
    }
}

fn signals_line(changed: bool, s: &DockSignals) -> String {
    format!("changed={} docked={} score={}", n(changed), n(s.docked == Some(true)), s.score)
}

fn open_descriptors() -> usize {
    std::fs::read_dir("/proc/self/fd").map(|dir| dir.count()).unwrap_or(0)
}

// The watch over a dock (CORVANE_DOCK_SCRIPT changes the files and sends the events), closed by
// its Drop.
fn watch() {
    let fd;
    {
        let mut watch = DockWatch::open().expect("DockWatch::open");
        fd = std::os::unix::io::AsRawFd::as_raw_fd(&watch);
        line(format!("watch.open fd={}", if fd >= 0 { "yes" } else { "no" }));
        let (changed, s) = watch.check().unwrap();
        line(format!("watch.idle {}", signals_line(changed, &s)));
        let script = std::env::var("CORVANE_DOCK_SCRIPT").unwrap_or_default();
        let status = std::process::Command::new("/bin/sh").arg(script).status().unwrap();
        line(format!("watch.docking exit={}", status.code().unwrap_or(-1)));
        let deadline = Instant::now() + Duration::from_secs(10);
        let (mut changed, mut s) = watch.check().unwrap();
        while !changed && Instant::now() < deadline {
            std::thread::sleep(Duration::from_millis(50));
            let (c, latest) = watch.check().unwrap();
            changed = c;
            s = latest;
        }
        line(format!("watch.docked {}", signals_line(changed, &s)));
        let (changed, s) = watch.check().unwrap();
        line(format!("watch.again {}", signals_line(changed, &s)));
    }
    let closed = std::fs::metadata(format!("/proc/self/fd/{}", fd)).is_err();
    line(format!("watch.closed={}", n(closed)));
}

// Two threads asking at once, each with a watch of its own moved into it.
fn threads() {
    let handles: Vec<_> = (0..2)
        .map(|_| {
            let mut watch = DockWatch::open().expect("DockWatch::open");
            std::thread::spawn(move || {
                let mut same = true;
                for _ in 0..20 {
                    let (_, from_watch) = watch.check().unwrap();
                    same &= corvane::dock_signals().unwrap().threshold == from_watch.threshold;
                    same &= corvane::device().is_ok() && corvane::cpu_has_flag("fpu");
                }
                same
            })
        })
        .collect();
    let ok = handles.into_iter().all(|h| h.join().unwrap());
    line(format!("threads={}", if ok { "ok" } else { "differ" }));
}

fn run_query(query: &str) -> bool {
    if let Some(name) = query.strip_prefix("has-flag:") {
        line(format!("c.has_flag.{}={}", name, n(corvane::cpu_has_flag(name))));
    } else if let Some(times) = query.strip_prefix("churn:") {
        let before = open_descriptors();
        for _ in 0..times.parse::<usize>().unwrap() {
            drop(DockWatch::open().unwrap());
        }
        line(format!("churn open_fds_grew={}", open_descriptors() as i64 - before as i64));
    } else if let Some(inner) = query.strip_prefix("sink:") {
        let texts: Arc<Mutex<Vec<(ConsoleStream, String)>>> = Arc::default();
        let sink = Arc::clone(&texts);
        corvane::set_console_sink(move |stream, text| {
            sink.lock().unwrap().push((stream, text.to_owned()));
        });
        run_query(inner);
        corvane::clear_console_sink();
        for (stream, value) in texts.lock().unwrap().iter() {
            text(if *stream == ConsoleStream::Err { "c.sink.err" } else { "c.sink.out" }, value);
        }
    } else {
        match query {
            "cpu" => {
                if let Some(cpu) = answer("cpu", corvane::cpu()) {
                    text("cpu.vendor_id", &cpu.vendor_id);
                    text("cpu.model_name", &cpu.model_name);
                    line(format!("cpu.physical_cores={}", cpu.physical_cores));
                    line(format!("cpu.logical_cores={}", cpu.logical_cores));
                    line(format!("cpu.flag_count={}", cpu.flag_count));
                    truncated("cpu", cpu.truncated);
                }
            }
            "flags" => {
                let flags = corvane::cpu_flags();
                if flags.is_empty() {
                    line("cpu=null".into());
                } else {
                    text("cpu.flags", &flags.join(" "));
                }
            }
            "device" => {
                if let Some(d) = answer("device", corvane::device()) {
                    line(format!("device.platform={}", upper(format!("{:?}", d.platform))));
                    line(format!("device.device={}", upper(format!("{:?}", d.device))));
                    line(format!(
                        "device.steam_deck_model={}",
                        upper(format!("{:?}", d.steam_deck_model))
                    ));
                }
            }
            "os" => {
                if let Some(os) = answer("os", corvane::os_release()) {
                    text("os.name", &os.name);
                    line(format!("os.version={}", os.version));
                    text("os.id", &os.id);
                    text("os.version_id", &os.version_id);
                    text("os.version_codename", &os.version_codename);
                    text("os.pretty_name", &os.pretty_name);
                    text("os.variant_id", &os.variant_id);
                    truncated("os", os.truncated);
                }
            }
            "battery" => {
                if let Some(b) = answer("battery", corvane::battery()) {
                    line(format!("battery.has_battery={}", n(b.has_battery)));
                    line(format!("battery.is_connected_to_ac={}", n(b.is_connected_to_ac)));
                    line(format!("battery.battery_percent={}", b.battery_percent));
                }
            }
            "criteria" => {
                if let Some(s) = answer("criteria", corvane::dock_signals()) {
                    line(format!("criteria.charging={}", n(s.charging)));
                    line(format!("criteria.external_monitor={}", n(s.external_monitor)));
                    line(format!("criteria.native_resolution={}", n(!s.non_native_resolution)));
                    line(format!("criteria.keyboard={}", n(s.keyboard)));
                    line(format!("criteria.mouse={}", n(s.mouse)));
                    line(format!("criteria.controller={}", n(s.external_controller)));
                    line(format!(
                        "c.criteria.weights={} {} {} {} {} {}",
                        s.charging_weight,
                        s.external_monitor_weight,
                        s.non_native_resolution_weight,
                        s.keyboard_weight,
                        s.mouse_weight,
                        s.external_controller_weight
                    ));
                    line(format!("c.criteria.score={}", s.score));
                    line(format!("c.criteria.threshold={}", s.threshold));
                    line(match s.docked {
                        Some(docked) => format!("c.criteria.docked={}", n(docked)),
                        None => "c.criteria.docked=null".into(),
                    });
                }
            }
            "hardware" => {
                if let Some(h) = answer("hardware", corvane::hardware()) {
                    line(format!("hardware.form_factor={}", h.form_factor as i32));
                    line(format!("hardware.known={}", n(h.known)));
                    text("hardware.vendor", &h.vendor);
                    text("hardware.model", &h.model);
                    for (key, value) in [
                        ("controller_vendor_id", h.controller_vendor_id),
                        ("controller_product_id", h.controller_product_id),
                        ("panel_width", h.panel_width),
                        ("panel_height", h.panel_height),
                        ("panel_orientation", h.panel_orientation as i32),
                        ("panel_refresh_hz", h.panel_refresh_hz),
                        ("panel_width_mm", h.panel_width_mm),
                        ("panel_height_mm", h.panel_height_mm),
                        ("docked", n(h.docked)),
                    ] {
                        line(format!("hardware.{}={}", key, value));
                    }
                    truncated("hardware", h.truncated);
                }
            }
            "controllers" => {
                if let Some(c) = answer("controllers", corvane::controllers()) {
                    line(format!("controllers.count={}", c.count));
                    line(format!(
                        "controllers.prompts={}",
                        format!("{:?}", c.prompts).to_uppercase()
                    ));
                    for pad in &c.controllers {
                        line(format!(
                            "controller={:04x}:{:04x} {} {}{}",
                            pad.vendor_id,
                            pad.product_id,
                            format!("{:?}", pad.family).to_uppercase(),
                            format!("{:?}", pad.bus).to_uppercase(),
                            if pad.built_in { " built-in" } else { "" }
                        ));
                    }
                }
            }
            "docked" => line(format!("docked={}", n(corvane::is_docked()))),
            "linux" => line(format!("linux={}", n(corvane::is_linux()))),
            "wine" => line(format!("wine={}", n(corvane::is_wine()))),
            "version" => text("c.version", corvane::version()),
            "report" => {
                if let Some(report) = answer("report", corvane::machine_report()) {
                    line(format!("c.report.json={}", n(report.starts_with('{'))));
                }
            }
            "watch-open" => {
                if let Some(watch) = answer("watch", DockWatch::open()) {
                    drop(watch);
                    line("watch.opened=1".into());
                }
            }
            "has-flag-nul" => line(format!("c.has_flag_nul={}", n(corvane::cpu_has_flag("sse2\0x")))),
            "watch" => watch(),
            "threads" => threads(),
            "sink-self" => {
                // A sink that replaces itself: the call is ignored, so it takes both banners.
                let texts = Arc::new(Mutex::new(0));
                let count = Arc::clone(&texts);
                corvane::set_console_sink(move |_, _| {
                    corvane::clear_console_sink();
                    *count.lock().unwrap() += 1;
                });
                corvane::init().unwrap();
                corvane::init().unwrap();
                corvane::clear_console_sink();
                line(format!("c.sink_self={}", *texts.lock().unwrap()));
            }
            _ => {
                line(format!("host: unknown query {}", query));
                return false;
            }
        }
    }
    true
}

fn main() {
    let mut args: Vec<String> = std::env::args().skip(1).collect();
    line("host: before".into());
    if args.first().map(String::as_str) == Some("--no-init") {
        args.remove(0);
    } else {
        line(format!("init={}", n(corvane::init().is_ok())));
    }
    for query in &args {
        line(format!("host: query {}", query));
        if !run_query(query) {
            std::process::exit(2);
        }
    }
    line("host: after".into());
}
