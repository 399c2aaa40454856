// The C interface of corvane.h: its structs (no padding on x86-64 and Windows x64) and functions.
#![allow(non_camel_case_types)]

use std::os::raw::{c_char, c_int, c_void};

pub const CV_OK: i32 = 0;
pub const CV_TRUNCATED: i32 = 4;

// A struct with `size` set to its own size, every other byte 0.
pub trait Sized: Copy {
    fn new() -> Self;
}

macro_rules! record {
    ($name:ident { $($field:ident : $type:ty),+ $(,)? }) => {
        #[repr(C)]
        #[derive(Clone, Copy)]
        pub struct $name { pub size: u32, $(pub $field: $type),+ }

        impl Sized for $name {
            fn new() -> Self {
                // Every field is an integer or a byte array: all zeros is a valid value.
                let mut record: Self = unsafe { std::mem::zeroed() };
                record.size = std::mem::size_of::<Self>() as u32;
                record
            }
        }
    };
}

record!(cv_device { platform: i32, device: i32, steam_deck_model: i32 });
record!(cv_battery { has_battery: i32, is_connected_to_ac: i32, battery_percent: i32 });
record!(cv_cpu {
    physical_cores: i32,
    logical_cores: i32,
    flag_count: i32,
    vendor_id: [c_char; 64],
    model_name: [c_char; 128],
});
record!(cv_os {
    version: i32,
    name: [c_char; 128],
    id: [c_char; 64],
    version_id: [c_char; 64],
    version_codename: [c_char; 64],
    pretty_name: [c_char; 128],
    variant_id: [c_char; 64],
});
record!(cv_dock_signals {
    charging: i32,
    charging_weight: i32,
    external_monitor: i32,
    external_monitor_weight: i32,
    non_native_resolution: i32,
    non_native_resolution_weight: i32,
    keyboard: i32,
    keyboard_weight: i32,
    mouse: i32,
    mouse_weight: i32,
    external_controller: i32,
    external_controller_weight: i32,
    score: i32,
    threshold: i32,
    docked: i32, // version 2
});
record!(cv_hardware {
    form_factor: i32,
    known: i32,
    vendor: [c_char; 64],
    model: [c_char; 64],
    controller_vendor_id: i32,
    controller_product_id: i32,
    panel_width: i32,
    panel_height: i32,
    panel_orientation: i32,
    panel_refresh_hz: i32,
    panel_width_mm: i32,
    panel_height_mm: i32,
    docked: i32,
});

#[repr(C)]
#[derive(Clone, Copy)]
pub struct cv_controller {
    pub vendor_id: i32,
    pub product_id: i32,
    pub family: i32,
    pub bus: i32,
    pub built_in: i32,
}

pub const CV_MAX_CONTROLLERS: usize = 8;

record!(cv_controllers {
    count: i32,
    prompts: i32,
    controllers: [cv_controller; CV_MAX_CONTROLLERS],
});

#[repr(C)]
pub struct cv_watch {
    _private: [u8; 0],
}

pub type cv_console_sink = extern "C" fn(*mut c_void, i32, *const c_char, usize);

extern "C" {
    pub fn cv_init() -> i32;
    pub fn cv_version() -> *const c_char;
    pub fn cv_is_linux() -> c_int;
    pub fn cv_is_wine() -> c_int;
    pub fn cv_is_docked() -> c_int;
    pub fn cv_get_device(device: *mut cv_device) -> i32;
    pub fn cv_get_battery(battery: *mut cv_battery) -> i32;
    pub fn cv_get_cpu(cpu: *mut cv_cpu) -> i32;
    pub fn cv_get_os(os: *mut cv_os) -> i32;
    pub fn cv_get_dock_signals(signals: *mut cv_dock_signals) -> i32;
    pub fn cv_cpu_has_flag(flag: *const c_char) -> c_int;
    pub fn cv_cpu_flags(buffer: *mut c_char, size: usize) -> usize;
    pub fn cv_set_console_sink(sink: Option<cv_console_sink>, context: *mut c_void);
}

// The functions younger than the first C interface are looked up at run time, so that a program
// built with this crate starts on a library without them and only those answer "not in this
// library".
pub type GetHardware = unsafe extern "C" fn(*mut cv_hardware) -> i32;
pub type GetControllers = unsafe extern "C" fn(*mut cv_controllers) -> i32;
pub type MachineReport = unsafe extern "C" fn(*mut c_char, usize) -> usize;
pub type WatchOpen = unsafe extern "C" fn(*mut *mut cv_watch) -> i32;
pub type WatchFd = unsafe extern "C" fn(*const cv_watch) -> c_int;
pub type WatchCheck = unsafe extern "C" fn(*mut cv_watch, *mut cv_dock_signals, *mut c_int) -> i32;
pub type WatchClose = unsafe extern "C" fn(*mut cv_watch);

// The address of `name` (NUL-terminated) in libCorvaneC, or null. dlsym(RTLD_DEFAULT) finds it
// in the library this crate links; on Windows, GetProcAddress in CorvaneC.dll.
#[cfg(unix)]
fn address(name: &[u8]) -> *mut c_void {
    extern "C" {
        fn dlsym(handle: *mut c_void, symbol: *const c_char) -> *mut c_void;
    }
    const RTLD_DEFAULT: *mut c_void = std::ptr::null_mut();
    unsafe { dlsym(RTLD_DEFAULT, name.as_ptr() as *const c_char) }
}

#[cfg(windows)]
fn address(name: &[u8]) -> *mut c_void {
    #[link(name = "kernel32")]
    extern "system" {
        fn GetModuleHandleA(name: *const c_char) -> *mut c_void;
        fn GetProcAddress(module: *mut c_void, name: *const c_char) -> *mut c_void;
    }
    let module = unsafe { GetModuleHandleA(b"CorvaneC.dll\0".as_ptr() as *const c_char) };
    if module.is_null() {
        return std::ptr::null_mut();
    }
    unsafe { GetProcAddress(module, name.as_ptr() as *const c_char) }
}

macro_rules! at_run_time {
    ($($function:ident: $type:ty;)+) => {
        $(
            pub fn $function() -> Option<$type> {
                let found = address(concat!(stringify!($function), "\0").as_bytes());
                if found.is_null() {
                    None
                } else {
                    Some(unsafe { std::mem::transmute::<*mut c_void, $type>(found) })
                }
            }
        )+
    };
}

at_run_time! {
    cv_get_hardware: GetHardware;
    cv_get_controllers: GetControllers;
    cv_machine_report: MachineReport;
    cv_watch_open: WatchOpen;
    cv_watch_fd: WatchFd;
    cv_watch_check: WatchCheck;
    cv_watch_close: WatchClose;
}
