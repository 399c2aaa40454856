//! CorvaneLib for Rust: what machine a game runs on (desktop, laptop, Steam Deck), whether the
//! Deck is docked, its battery, processor, OS release and hardware, through libCorvaneC.
//!
//! ```no_run
//! corvane::init().expect("libCorvaneC");          // once, before other threads ask
//! if corvane::device()?.device == corvane::DeviceKind::SteamDeck {
//!     println!("docked: {}", corvane::is_docked());
//! }
//! # Ok::<(), corvane::Status>(())
//! ```
//!
//! # Threads
//!
//! Once [`init`] has returned, every function may run on any number of threads at once, as the
//! C interface allows: the records are plain data (`Send` and `Sync`), and a [`DockWatch`] is
//! `Send` and `Sync` too (its [`DockWatch::check`] takes `&mut self`, since one watch is used by
//! one thread at a time). A console sink must be `Send + Sync`: it is called on the querying
//! threads, possibly several at once.
//!
//! The crate links libCorvaneC (`links = "CorvaneC"`): its build script takes the library's
//! directory from `CORVANE_LIB_DIR`, else from pkg-config (module `CorvaneC`), else the system's
//! library path. The functions younger than the first C interface ([`hardware`],
//! [`machine_report`], [`DockWatch`]) are looked up at run time, so a program built with this
//! crate also starts on an older library, where those give [`Status::NotInLibrary`].
//!
//! A record with text fields says `truncated` when the library cut one of them to fit its field
//! (`CV_TRUNCATED`); the text comes back cut, as C fills it.

use std::ffi::CString;
use std::fmt;
use std::os::raw::{c_char, c_int, c_void};
use std::sync::Mutex;

mod ffi;

/// Why a query gave no answer: the C statuses, and [`Status::NotInLibrary`] for a function the
/// loaded library lacks. `as i32` gives the C value.
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
#[repr(i32)]
pub enum Status {
    /// `CV_NOT_INITIALISED`: [`init`] has not been called.
    NotInitialised = 1,
    /// `CV_UNAVAILABLE`: the library could not answer (out of memory).
    Unavailable = 2,
    /// `CV_BAD_ARGUMENT`: refused by the library.
    BadArgument = 3,
    /// Not a C value: the loaded library is older than this function.
    NotInLibrary = -1,
    /// A status this crate does not know.
    Unknown = -2,
}

impl Status {
    fn from_c(status: i32) -> Status {
        match status {
            1 => Status::NotInitialised,
            2 => Status::Unavailable,
            3 => Status::BadArgument,
            _ => Status::Unknown,
        }
    }

    /// The C name, e.g. "CV_NOT_INITIALISED".
    pub fn name(self) -> &'static str {
        match self {
            Status::NotInitialised => "CV_NOT_INITIALISED",
            Status::Unavailable => "CV_UNAVAILABLE",
            Status::BadArgument => "CV_BAD_ARGUMENT",
            Status::NotInLibrary => "CV_NOT_IN_LIBRARY",
            Status::Unknown => "CV_UNKNOWN_STATUS",
        }
    }
}

impl fmt::Display for Status {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let text = match self {
            Status::NotInitialised => "init() has not been called",
            Status::Unavailable => "the library could not answer",
            Status::BadArgument => "a null pointer or a too-small size",
            Status::NotInLibrary => "not available in this library",
            Status::Unknown => "a status this binding does not know",
        };
        write!(f, "{}: {}", self.name(), text)
    }
}

impl std::error::Error for Status {}

macro_rules! c_enum {
    ($(#[$meta:meta])* $name:ident { $($(#[$vmeta:meta])* $variant:ident = $value:expr),+ $(,)? }) => {
        $(#[$meta])*
        #[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
        #[repr(i32)]
        pub enum $name { $($(#[$vmeta])* $variant = $value),+ }

        impl $name {
            fn from_c(value: i32) -> $name {
                $(if value == $value { return $name::$variant; })+
                $name::Unknown
            }
        }
    };
}

c_enum!(
    /// `cv_device.platform`.
    Platform { Unknown = 0, Other = 1, Linux = 2 }
);
c_enum!(
    /// `cv_device.device`.
    DeviceKind { Unknown = 0, Desktop = 1, Laptop = 2, SteamDeck = 4 }
);
c_enum!(
    /// `cv_device.steam_deck_model`; a model this crate does not know is `Unknown`.
    SteamDeckModel {
        None = 0,
        Unknown = 1,
        /// LCD model
        Apu0405 = 2,
        /// OLED model
        Apu0932 = 3,
    }
);
c_enum!(
    /// `cv_hardware.form_factor`.
    FormFactor { Unknown = 0, Desktop = 1, Laptop = 2, Handheld = 3, Console = 4 }
);
c_enum!(
    /// `cv_hardware.panel_orientation`. `Unknown` (-2) is not a C value: one this crate does not
    /// know.
    PanelOrientation { Unknown = -2, None = -1, Normal = 0, BottomUp = 1, LeftUp = 2, RightUp = 3 }
);
c_enum!(
    /// `cv_controller.family` and `cv_controllers.prompts`: whose button labels a controller
    /// carries. `Unknown` (-1) is not a C value: one this crate does not know.
    PadFamily { Unknown = -1, None = 0, Generic = 1, Xbox = 2, PlayStation = 3, Nintendo = 4, Steam = 5 }
);
c_enum!(
    /// `cv_controller.bus`. `Unknown` (-1) is not a C value: one this crate does not know.
    ControllerBus { Unknown = -1, Other = 0, Usb = 1, Bluetooth = 2 }
);
c_enum!(
    /// The stream a console text was meant for. `Unknown` (0) is not a C value.
    ConsoleStream { Unknown = 0, Out = 1, Err = 2 }
);

/// What kind of machine this is.
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
pub struct Device {
    pub platform: Platform,
    pub device: DeviceKind,
    pub steam_deck_model: SteamDeckModel,
}

/// Battery state; all false and 0 when no battery was found.
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
pub struct Battery {
    pub has_battery: bool,
    pub is_connected_to_ac: bool,
    pub battery_percent: i32,
}

/// Processor details; empty texts and 0 counts mean /proc/cpuinfo did not say.
#[derive(Debug, Clone, PartialEq, Eq, Hash)]
pub struct Cpu {
    pub physical_cores: i32,
    pub logical_cores: i32,
    pub flag_count: i32,
    pub vendor_id: String,
    pub model_name: String,
    /// A text was cut to fit its field.
    pub truncated: bool,
}

/// The os-release file's fields; an empty text means the key was absent or empty.
#[derive(Debug, Clone, PartialEq, Eq, Hash)]
pub struct OsRelease {
    pub version: i32,
    pub name: String,
    pub id: String,
    pub version_id: String,
    pub version_codename: String,
    pub pretty_name: String,
    pub variant_id: String,
    /// A text was cut to fit its field.
    pub truncated: bool,
}

/// The dock score's six criteria with their weights, then the judgement.
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
pub struct DockSignals {
    pub charging: bool,
    pub charging_weight: i32,
    pub external_monitor: bool,
    pub external_monitor_weight: i32,
    pub non_native_resolution: bool,
    pub non_native_resolution_weight: i32,
    pub keyboard: bool,
    pub keyboard_weight: i32,
    pub mouse: bool,
    pub mouse_weight: i32,
    pub external_controller: bool,
    pub external_controller_weight: i32,
    pub score: i32,
    pub threshold: i32,
    /// What [`is_docked`] would answer on this reading; `None` from a library whose dock signals
    /// are of their first version, which does not fill it.
    pub docked: Option<bool>,
}

/// The machine's hardware record.
#[derive(Debug, Clone, PartialEq, Eq, Hash)]
pub struct Hardware {
    pub form_factor: FormFactor,
    pub known: bool,
    pub vendor: String,
    pub model: String,
    pub controller_vendor_id: i32,
    pub controller_product_id: i32,
    pub panel_width: i32,
    pub panel_height: i32,
    pub panel_orientation: PanelOrientation,
    pub panel_refresh_hz: i32,
    pub panel_width_mm: i32,
    pub panel_height_mm: i32,
    pub docked: bool,
    /// A firmware name was cut to fit its field.
    pub truncated: bool,
}

/// One physical game controller (no name: a Bluetooth name can carry its owner's).
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
pub struct Controller {
    pub vendor_id: i32,
    pub product_id: i32,
    pub family: PadFamily,
    pub bus: ControllerBus,
    /// The machine's own controller.
    pub built_in: bool,
}

/// The game controllers in the player's hands and the prompts to show.
#[derive(Debug, Clone, PartialEq, Eq, Hash)]
pub struct Controllers {
    /// Physical game controllers seen; the first [`MAX_CONTROLLERS`] are listed.
    pub count: i32,
    /// The last external controller's family, else the built-in one's, else `None`.
    pub prompts: PadFamily,
    pub controllers: Vec<Controller>,
}

/// The most controllers listed.
pub const MAX_CONTROLLERS: usize = ffi::CV_MAX_CONTROLLERS;

fn text(field: &[c_char]) -> String {
    let bytes: Vec<u8> = field.iter().take_while(|&&c| c != 0).map(|&c| c as u8).collect();
    String::from_utf8_lossy(&bytes).into_owned()
}

// A record filled by `fill`, with `size` set to the struct's size here, and whether a text was
// cut (CV_TRUNCATED, which filled everything).
fn filled<T: ffi::Sized>(fill: unsafe extern "C" fn(*mut T) -> i32) -> Result<(T, bool), Status> {
    let mut record = T::new();
    match unsafe { fill(&mut record) } {
        ffi::CV_OK => Ok((record, false)),
        ffi::CV_TRUNCATED => Ok((record, true)),
        status => Err(Status::from_c(status)),
    }
}

/// Sets the library up (it prints "Corvane V<version> ready").
pub fn init() -> Result<(), Status> {
    match unsafe { ffi::cv_init() } {
        ffi::CV_OK => Ok(()),
        status => Err(Status::from_c(status)),
    }
}

/// The library's version, e.g. "2.1.2"; needs no [`init`].
pub fn version() -> &'static str {
    let text = unsafe { std::ffi::CStr::from_ptr(ffi::cv_version()) };
    text.to_str().unwrap_or("")
}

pub fn is_linux() -> bool {
    unsafe { ffi::cv_is_linux() == 1 }
}

pub fn is_wine() -> bool {
    unsafe { ffi::cv_is_wine() == 1 }
}

pub fn is_docked() -> bool {
    unsafe { ffi::cv_is_docked() == 1 }
}

pub fn device() -> Result<Device, Status> {
    let (c, _) = filled(ffi::cv_get_device)?;
    Ok(Device {
        platform: Platform::from_c(c.platform),
        device: DeviceKind::from_c(c.device),
        steam_deck_model: SteamDeckModel::from_c(c.steam_deck_model),
    })
}

pub fn battery() -> Result<Battery, Status> {
    let (c, _) = filled(ffi::cv_get_battery)?;
    Ok(Battery {
        has_battery: c.has_battery == 1,
        is_connected_to_ac: c.is_connected_to_ac == 1,
        battery_percent: c.battery_percent,
    })
}

pub fn cpu() -> Result<Cpu, Status> {
    let (c, truncated) = filled(ffi::cv_get_cpu)?;
    Ok(Cpu {
        physical_cores: c.physical_cores,
        logical_cores: c.logical_cores,
        flag_count: c.flag_count,
        vendor_id: text(&c.vendor_id),
        model_name: text(&c.model_name),
        truncated,
    })
}

pub fn os_release() -> Result<OsRelease, Status> {
    let (c, truncated) = filled(ffi::cv_get_os)?;
    Ok(OsRelease {
        version: c.version,
        name: text(&c.name),
        id: text(&c.id),
        version_id: text(&c.version_id),
        version_codename: text(&c.version_codename),
        pretty_name: text(&c.pretty_name),
        variant_id: text(&c.variant_id),
        truncated,
    })
}

fn signals(c: &ffi::cv_dock_signals) -> DockSignals {
    DockSignals {
        charging: c.charging == 1,
        charging_weight: c.charging_weight,
        external_monitor: c.external_monitor == 1,
        external_monitor_weight: c.external_monitor_weight,
        non_native_resolution: c.non_native_resolution == 1,
        non_native_resolution_weight: c.non_native_resolution_weight,
        keyboard: c.keyboard == 1,
        keyboard_weight: c.keyboard_weight,
        mouse: c.mouse == 1,
        mouse_weight: c.mouse_weight,
        external_controller: c.external_controller == 1,
        external_controller_weight: c.external_controller_weight,
        score: c.score,
        threshold: c.threshold,
        // A library of the struct's first version gives back its smaller size.
        docked: if c.size as usize >= std::mem::size_of::<ffi::cv_dock_signals>() {
            Some(c.docked == 1)
        } else {
            None
        },
    }
}

/// The dock score's criteria, read now, silently.
pub fn dock_signals() -> Result<DockSignals, Status> {
    Ok(signals(&filled(ffi::cv_get_dock_signals)?.0))
}

/// The hardware record; [`Status::NotInLibrary`] from a library older than `cv_get_hardware()`.
pub fn hardware() -> Result<Hardware, Status> {
    let fill = ffi::cv_get_hardware().ok_or(Status::NotInLibrary)?;
    let (c, truncated) = filled(fill)?;
    Ok(Hardware {
        form_factor: FormFactor::from_c(c.form_factor),
        known: c.known == 1,
        vendor: text(&c.vendor),
        model: text(&c.model),
        controller_vendor_id: c.controller_vendor_id,
        controller_product_id: c.controller_product_id,
        panel_width: c.panel_width,
        panel_height: c.panel_height,
        panel_orientation: PanelOrientation::from_c(c.panel_orientation),
        panel_refresh_hz: c.panel_refresh_hz,
        panel_width_mm: c.panel_width_mm,
        panel_height_mm: c.panel_height_mm,
        docked: c.docked == 1,
        truncated,
    })
}

/// The controllers record, read now, silently; [`Status::NotInLibrary`] from a library older
/// than `cv_get_controllers()`.
pub fn controllers() -> Result<Controllers, Status> {
    let fill = ffi::cv_get_controllers().ok_or(Status::NotInLibrary)?;
    let (c, _) = filled(fill)?;
    let listed = (c.count.max(0) as usize).min(MAX_CONTROLLERS);
    Ok(Controllers {
        count: c.count,
        prompts: PadFamily::from_c(c.prompts),
        controllers: c.controllers[..listed]
            .iter()
            .map(|pad| Controller {
                vendor_id: pad.vendor_id,
                product_id: pad.product_id,
                family: PadFamily::from_c(pad.family),
                bus: ControllerBus::from_c(pad.bus),
                built_in: pad.built_in == 1,
            })
            .collect(),
    })
}

/// Whether the processor lists the flag word `name` (e.g. "sse2"); false before [`init`] and for
/// a name holding a NUL.
pub fn cpu_has_flag(name: &str) -> bool {
    match CString::new(name) {
        Ok(word) => unsafe { ffi::cv_cpu_has_flag(word.as_ptr()) == 1 },
        Err(_) => false,
    }
}

// One call in the common case (the library reads the machine on every call), a second one with
// the size it asked for when the text was longer.
fn sized_text(fill: unsafe extern "C" fn(*mut c_char, usize) -> usize, first: usize) -> String {
    let mut buffer = vec![0u8; first];
    loop {
        let needed = unsafe { fill(buffer.as_mut_ptr() as *mut c_char, buffer.len()) };
        if needed == 0 {
            return String::new();
        }
        if needed <= buffer.len() {
            buffer.truncate(needed - 1);
            return String::from_utf8_lossy(&buffer).into_owned();
        }
        buffer = vec![0u8; needed];
    }
}

/// The processor's flag words, sorted by their bytes; empty before [`init`].
pub fn cpu_flags() -> Vec<String> {
    sized_text(ffi::cv_cpu_flags, 4096).split_whitespace().map(str::to_owned).collect()
}

/// The machine report, a JSON text; empty before [`init`]; [`Status::NotInLibrary`] from a
/// library older than `cv_machine_report()`.
pub fn machine_report() -> Result<String, Status> {
    let report = ffi::cv_machine_report().ok_or(Status::NotInLibrary)?;
    Ok(sized_text(report, 1 << 16))
}

type Sink = Box<dyn Fn(ConsoleStream, &str) + Send + Sync + 'static>;

// The installed sink, boxed twice so that the context pointer is thin; kept until replaced.
static SINK: Mutex<Option<Box<Sink>>> = Mutex::new(None);

thread_local! {
    static IN_SINK: std::cell::Cell<bool> = const { std::cell::Cell::new(false) };
}

extern "C" fn deliver(context: *mut c_void, stream: i32, text: *const c_char, size: usize) {
    // A panic must not unwind into the library: the text is dropped.
    let _ = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
        let sink = unsafe { &*(context as *const Sink) };
        let bytes = if size == 0 {
            &[][..]
        } else {
            unsafe { std::slice::from_raw_parts(text as *const u8, size) }
        };
        IN_SINK.with(|flag| flag.set(true));
        sink(ConsoleStream::from_c(stream), &String::from_utf8_lossy(bytes));
        IN_SINK.with(|flag| flag.set(false));
    }));
    IN_SINK.with(|flag| flag.set(false));
}

/// Sends the library's console texts to `sink(stream, text)` instead of the standard output and
/// error. The sink runs on the querying thread, possibly on several at once. From within a sink
/// the call is ignored, as the library ignores it.
pub fn set_console_sink(sink: impl Fn(ConsoleStream, &str) + Send + Sync + 'static) {
    if IN_SINK.with(|flag| flag.get()) {
        return;
    }
    let boxed: Box<Sink> = Box::new(Box::new(sink));
    let context = &*boxed as *const Sink as *mut c_void;
    let mut installed = SINK.lock().unwrap_or_else(|poisoned| poisoned.into_inner());
    unsafe { ffi::cv_set_console_sink(Some(deliver), context) };
    // The previous sink is no longer running or called once the call returned.
    *installed = Some(boxed);
}

/// Gives the library's console texts back to the standard output and error.
pub fn clear_console_sink() {
    if IN_SINK.with(|flag| flag.get()) {
        return;
    }
    let mut installed = SINK.lock().unwrap_or_else(|poisoned| poisoned.into_inner());
    unsafe { ffi::cv_set_console_sink(None, std::ptr::null_mut()) };
    *installed = None;
}

/// A watch of the dock: tells when the dock signals change, reading them again only when the
/// kernel announces a display, power or input device's change (or, where it cannot, every 2
/// seconds). [`DockWatch::check`] never blocks; wait on [`DockWatch::fd`] (or call it each
/// frame). Closed on drop.
#[derive(Debug)]
pub struct DockWatch {
    handle: *mut ffi::cv_watch,
    fd: ffi::WatchFd,
    check: ffi::WatchCheck,
    close: ffi::WatchClose,
}

// One watch is used by one thread at a time: `check` takes `&mut self`; `fd` only reads.
unsafe impl Send for DockWatch {}
unsafe impl Sync for DockWatch {}

impl DockWatch {
    /// Opens a watch (after [`init`]), with one reading made now; [`Status::NotInLibrary`] from a
    /// library older than the watch.
    pub fn open() -> Result<DockWatch, Status> {
        let (open, fd, check, close) = match (
            ffi::cv_watch_open(),
            ffi::cv_watch_fd(),
            ffi::cv_watch_check(),
            ffi::cv_watch_close(),
        ) {
            (Some(open), Some(fd), Some(check), Some(close)) => (open, fd, check, close),
            _ => return Err(Status::NotInLibrary),
        };
        let mut handle = std::ptr::null_mut();
        match unsafe { open(&mut handle) } {
            ffi::CV_OK => Ok(DockWatch { handle, fd, check, close }),
            status => Err(Status::from_c(status)),
        }
    }

    /// A descriptor that becomes readable when an event came; -1 when the watch goes by the clock.
    pub fn fd(&self) -> c_int {
        unsafe { (self.fd)(self.handle) }
    }

    /// The latest signals, and whether this check read a new reading that differs from the one
    /// before it.
    pub fn check(&mut self) -> Result<(bool, DockSignals), Status> {
        let mut record = <ffi::cv_dock_signals as ffi::Sized>::new();
        let mut changed: c_int = 0;
        match unsafe { (self.check)(self.handle, &mut record, &mut changed) } {
            ffi::CV_OK => Ok((changed == 1, signals(&record))),
            status => Err(Status::from_c(status)),
        }
    }
}

#[cfg(unix)]
impl std::os::unix::io::AsRawFd for DockWatch {
    fn as_raw_fd(&self) -> std::os::unix::io::RawFd {
        self.fd()
    }
}

impl Drop for DockWatch {
    fn drop(&mut self) {
        unsafe { (self.close)(self.handle) };
    }
}

/// The sizes of the C structs this crate passes (`size`): those of the header it was written
/// against.
pub mod sizes {
    pub const DEVICE: usize = std::mem::size_of::<super::ffi::cv_device>();
    pub const BATTERY: usize = std::mem::size_of::<super::ffi::cv_battery>();
    pub const CPU: usize = std::mem::size_of::<super::ffi::cv_cpu>();
    pub const OS: usize = std::mem::size_of::<super::ffi::cv_os>();
    pub const DOCK_SIGNALS: usize = std::mem::size_of::<super::ffi::cv_dock_signals>();
    pub const HARDWARE: usize = std::mem::size_of::<super::ffi::cv_hardware>();
    pub const CONTROLLERS: usize = std::mem::size_of::<super::ffi::cv_controllers>();
}
