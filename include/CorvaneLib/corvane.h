/*
 * The C interface of CorvaneLib: libCorvaneC.so.1, for hosts that cannot call
 * C++ (C, C# P/Invoke, Rust, Python ctypes). #include <CorvaneLib/corvane.h>
 * and link with -lCorvaneC (CMake target CorvaneLib::CorvaneC, pkg-config
 * module CorvaneC). C99 or later, or C++. On Windows (and under Wine or
 * Proton) the same interface is CorvaneC.dll, which holds the whole library:
 * link CorvaneC.lib (MSVC) or -lCorvaneC (MinGW).
 *
 * Every function forwards to the C++ entry point of the same meaning in
 * <CorvaneLib/CorvaneLib.h> and gives its answers: it makes the same calls,
 * so it reads the same files and writes the same console lines, and it has
 * the same rules for threads (cv_init() must have returned before other
 * threads query; then any function may run on any number of threads at
 * once). No function throws, aborts or keeps memory the caller must free,
 * whatever it is passed.
 *
 * Records are plain structs the caller owns. Each starts with `size`, which
 * the caller sets to sizeof the struct before the call:
 *
 *     cv_device device = {.size = sizeof device};
 *     if (cv_get_device(&device) == CV_OK) ...
 *
 * Later versions of this library only add fields at the end of a struct, so a
 * program built against an older, smaller struct keeps working: any `size` at
 * least that of the first version (the CV_*_SIZE_V1 constants) is accepted,
 * and the versions that fit whole in `size` are written, nothing past them
 * (a size between two versions gets the older one). On return `size` holds the
 * number of bytes filled, which is less than the caller's when the loaded
 * library is older than the header the caller was built with; bytes past it
 * are left as they were. A smaller `size`, or a null pointer, gives
 * CV_BAD_ARGUMENT and no other call is made.
 *
 * Text fields are NUL-terminated UTF-8 (the bytes of the system file) in
 * fixed arrays. A longer text is cut at the end of the last whole UTF-8
 * character that fits and the function returns CV_TRUNCATED, with every other
 * field filled as for CV_OK.
 */
#ifndef CORVANELIB_CORVANE_H
#define CORVANELIB_CORVANE_H

#include <stddef.h>
#include <stdint.h>

#if defined(CORVANE_C_BUILDING_LIBRARY) && defined(_WIN32)
#define CV_API __declspec(dllexport)
#elif defined(CORVANE_C_BUILDING_LIBRARY)
#define CV_API __attribute__((visibility("default")))
#else
#define CV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status of cv_init() and of the functions that fill a struct. */
enum {
    CV_OK = 0,
    CV_NOT_INITIALISED = 1, /* cv_init() has not been called; nothing filled */
    CV_UNAVAILABLE = 2,     /* the library could not answer (out of memory); nothing filled */
    CV_BAD_ARGUMENT = 3,    /* a null pointer or a too-small size; nothing filled */
    CV_TRUNCATED = 4        /* filled, but a text field was cut to fit */
};

/* cv_device.platform, as CorvaneLib::EPlatform. */
enum { CV_PLATFORM_UNKNOWN = 0, CV_PLATFORM_OTHER = 1, CV_PLATFORM_LINUX = 2 };

/* cv_device.device, as CorvaneLib::EDevice. */
enum {
    CV_DEVICE_UNKNOWN = 0,
    CV_DEVICE_DESKTOP = 1,
    CV_DEVICE_LAPTOP = 2,
    CV_DEVICE_STEAM_DECK = 4
};

/* cv_device.steam_deck_model, as CorvaneLib::ESteamDeck. */
enum {
    CV_STEAM_DECK_NONE = 0,
    CV_STEAM_DECK_UNKNOWN = 1,
    CV_STEAM_DECK_APU_0405 = 2, /* LCD model */
    CV_STEAM_DECK_APU_0932 = 3  /* OLED model */
};

/* The stream of a console text, as CorvaneLib::EConsoleStream. */
enum { CV_CONSOLE_OUT = 1, CV_CONSOLE_ERR = 2 };

/* Text field widths in bytes, terminator included. */
enum { CV_VENDOR_CHARS = 64, CV_LONG_TEXT_CHARS = 128, CV_SHORT_TEXT_CHARS = 64 };

/* What kind of machine this is (16 bytes). */
typedef struct cv_device {
    uint32_t size;
    int32_t platform;         /* CV_PLATFORM_* */
    int32_t device;           /* CV_DEVICE_* */
    int32_t steam_deck_model; /* CV_STEAM_DECK_* */
} cv_device;

/* Battery state (16 bytes). All 0 when no battery was found. */
typedef struct cv_battery {
    uint32_t size;
    int32_t has_battery;        /* 1 or 0 */
    int32_t is_connected_to_ac; /* 1 or 0 */
    int32_t battery_percent;    /* 0..100 */
} cv_battery;

/* Processor details of the whole machine (208 bytes). Empty texts and 0
 * counts mean /proc/cpuinfo did not say. The flags themselves come from
 * cv_cpu_flags() and cv_cpu_has_flag(). */
typedef struct cv_cpu {
    uint32_t size;
    int32_t physical_cores;
    int32_t logical_cores;
    int32_t flag_count;                  /* number of distinct flag words */
    char vendor_id[CV_VENDOR_CHARS];     /* e.g. "GenuineIntel" */
    char model_name[CV_LONG_TEXT_CHARS]; /* e.g. "AMD Custom APU 0405" */
} cv_cpu;

/* The os-release file's fields (520 bytes). An empty text means the key was
 * absent or empty. */
typedef struct cv_os {
    uint32_t size;
    int32_t version;                            /* leading integer of VERSION, or 0 */
    char name[CV_LONG_TEXT_CHARS];              /* NAME, e.g. "SteamOS" */
    char id[CV_SHORT_TEXT_CHARS];               /* ID */
    char version_id[CV_SHORT_TEXT_CHARS];       /* VERSION_ID */
    char version_codename[CV_SHORT_TEXT_CHARS]; /* VERSION_CODENAME */
    char pretty_name[CV_LONG_TEXT_CHARS];       /* PRETTY_NAME */
    char variant_id[CV_SHORT_TEXT_CHARS];       /* VARIANT_ID, e.g. "steamdeck" */
} cv_os;

/* The dock score's six criteria, each 1 or 0 with its weight, in the order
 * cv_is_docked() asks them, then the judgement (64 bytes; 60 in version 1,
 * without `docked`). cv_is_docked() is 1 when the device is a Steam Deck
 * and score >= threshold. */
typedef struct cv_dock_signals {
    uint32_t size;
    int32_t charging;                     /* a battery, charging or on AC */
    int32_t charging_weight;              /* 3 */
    int32_t external_monitor;             /* an external display shows a picture */
    int32_t external_monitor_weight;      /* 4 */
    int32_t non_native_resolution;        /* the picture is not on the Deck's own panel */
    int32_t non_native_resolution_weight; /* 3 */
    int32_t keyboard;                     /* an external keyboard */
    int32_t keyboard_weight;              /* 1 */
    int32_t mouse;                        /* a mouse */
    int32_t mouse_weight;                 /* 2 */
    int32_t external_controller;          /* a game controller besides the Deck's own */
    int32_t external_controller_weight;   /* 3 */
    int32_t score;                        /* the weights of the criteria that hold */
    int32_t threshold;                    /* 9 */
    /* version 2 */
    int32_t docked; /* 1 or 0: what cv_is_docked() would answer on this reading */
} cv_dock_signals;

/* cv_hardware.form_factor, as CorvaneLib::EFormFactor. */
enum { CV_FORM_UNKNOWN = 0, CV_FORM_DESKTOP = 1, CV_FORM_LAPTOP = 2, CV_FORM_HANDHELD = 3, CV_FORM_CONSOLE = 4 };

/* how the built-in panel is mounted, as the kernel's "panel orientation" property */
enum { CV_PANEL_NONE = -1, CV_PANEL_NORMAL = 0, CV_PANEL_BOTTOM_UP = 1, CV_PANEL_LEFT_UP = 2, CV_PANEL_RIGHT_UP = 3 };

/* What the machine is: a handheld of the library's table (the Steam Deck
 * models, Legion Go and Go S, the ROG Ally models, the Claw models, ZOTAC
 * Zone, GPD, AYANEO and OneXPlayer models) or a desktop or laptop; its
 * built-in controller and panel; and the dock judgement made with them
 * (176 bytes). */
typedef struct cv_hardware {
    uint32_t size;
    int32_t form_factor;               /* CV_FORM_* */
    int32_t known;                     /* 1 when the machine is a row of the handheld table */
    char vendor[CV_SHORT_TEXT_CHARS];  /* the table's maker ("Lenovo"), else the firmware's sys_vendor */
    char model[CV_SHORT_TEXT_CHARS];   /* the table's model ("Legion Go S"), else the firmware's product_name */
    int32_t controller_vendor_id;      /* the built-in controller's USB ids as seen now; 0 when not seen */
    int32_t controller_product_id;
    int32_t panel_width;               /* the built-in panel's native mode as the player holds it, 0 unknown */
    int32_t panel_height;
    int32_t panel_orientation;         /* CV_PANEL_*; CV_PANEL_NONE when there is no built-in panel */
    int32_t panel_refresh_hz;          /* the native mode's refresh from the panel's EDID, 0 unknown */
    int32_t panel_width_mm;            /* physical size as held, from the EDID; 0 unknown */
    int32_t panel_height_mm;
    int32_t docked;                    /* the dock judgement for this machine; 0 off handhelds */
} cv_hardware;

/* cv_controller.family and cv_controllers.prompts, as CorvaneLib::EPadFamily:
 * whose button labels a controller carries. */
enum { CV_PAD_NONE = 0, CV_PAD_GENERIC = 1, CV_PAD_XBOX = 2, CV_PAD_PLAYSTATION = 3, CV_PAD_NINTENDO = 4, CV_PAD_STEAM = 5 };

/* cv_controller.bus, as CorvaneLib::EControllerBus. */
enum { CV_BUS_OTHER = 0, CV_BUS_USB = 1, CV_BUS_BLUETOOTH = 2 };

#define CV_MAX_CONTROLLERS 8

/* One physical game controller (20 bytes). No name: a Bluetooth name can
 * carry its owner's. */
typedef struct cv_controller {
    int32_t vendor_id;      /* USB ids as the kernel or Windows shows them */
    int32_t product_id;
    int32_t family;         /* CV_PAD_*: whose button labels the controller carries */
    int32_t bus;            /* CV_BUS_* */
    int32_t built_in;       /* 1 for the machine's own controller (a row of the handheld table) */
} cv_controller;

/* The controllers a game should show prompts for (172 bytes). */
typedef struct cv_controllers {
    uint32_t size;
    int32_t count;          /* physical game controllers seen; the first CV_MAX_CONTROLLERS are listed */
    int32_t prompts;        /* CV_PAD_* to show: the last external controller listed, else the built-in one, else CV_PAD_NONE */
    cv_controller controllers[CV_MAX_CONTROLLERS];
} cv_controllers;

/* The sizes of the first version of each struct: the smallest `size` accepted. */
enum {
    CV_DEVICE_SIZE_V1 = 16,
    CV_BATTERY_SIZE_V1 = 16,
    CV_CPU_SIZE_V1 = 208,
    CV_OS_SIZE_V1 = 520,
    CV_DOCK_SIGNALS_SIZE_V1 = 60,
    CV_HARDWARE_SIZE_V1 = 176,
    CV_CONTROLLERS_SIZE_V1 = 172
};

/* The sizes of later versions: a struct of this size or more gets the fields
 * that version added. */
enum { CV_DOCK_SIGNALS_SIZE_V2 = 64 };

/* Sets the library up (CV_Init()): CV_OK, or CV_UNAVAILABLE when it could not.
 * Writes the banner "Corvane V<version> ready\n" on every call. Before it,
 * every other query except cv_version(), cv_set_console_sink() and
 * cv_get_dock_signals() writes "Failed to get platform utilities!\n" and
 * gives CV_NOT_INITIALISED or 0. */
CV_API int32_t cv_init(void);

/* The version of the library this header belongs to: its cv_version() gives
 * "<MAJOR>.<MINOR>.<PATCH>" of these. A host compares them with the library
 * it has loaded at run time (which may be another one). */
#define CV_VERSION_MAJOR 2
#define CV_VERSION_MINOR 1
#define CV_VERSION_PATCH 2

/* The C++ library's version (version::ToString()), e.g. "2.1.2": a static
 * string, valid for the life of the process. Needs no cv_init(). */
CV_API const char* cv_version(void);

/* 1 or 0, as get_is_linux(), get_is_wine() and get_is_docked(); 0 before cv_init(). */
CV_API int cv_is_linux(void);
CV_API int cv_is_wine(void);
CV_API int cv_is_docked(void);

/* Fill a caller's struct, as get_device_info(), get_battery_status(),
 * get_cpu_info() and get_os_version(). */
CV_API int32_t cv_get_device(cv_device* device);
CV_API int32_t cv_get_battery(cv_battery* battery);
CV_API int32_t cv_get_cpu(cv_cpu* cpu);
CV_API int32_t cv_get_os(cv_os* os);

/* 1 when the processor lists the flag word `flag` (e.g. "sse2", compared
 * byte for byte), else 0; 0 for a null `flag` (nothing is read) and before
 * cv_init(). Reads /proc/cpuinfo as get_cpu_info() does. */
CV_API int cv_cpu_has_flag(const char* flag);

/* Writes the processor's flag words, sorted by their bytes (as strcmp
 * orders them) and separated by one space, to `buffer`, NUL-terminated, and
 * returns the size the whole list needs, terminator included (1 for no
 * flags). When that is more than `size`, as many whole words as fit are
 * written. A null `buffer` (or `size` 0) writes nothing: call once so to
 * learn the size, then again with a buffer that big (the file is read on
 * each call). Returns 0, writing an empty text when it can, when there is no
 * answer (before cv_init(), or out of memory). Reads /proc/cpuinfo as
 * get_cpu_info() does. */
CV_API size_t cv_cpu_flags(char* buffer, size_t size);

/* The dock score's criteria as the platform object answers them, each asked
 * once, on any device (cv_is_docked() answers 0 off a Steam Deck), as
 * get_dock_signals(). Writes nothing to the console, also before cv_init(),
 * when it gives CV_NOT_INITIALISED. */
CV_API int32_t cv_get_dock_signals(cv_dock_signals* signals);

/* The hardware record, as get_hardware_info(): on a Steam Deck `docked` is
 * cv_is_docked()'s answer; on any other handheld the same criteria with its
 * own controller and panel as the built-in ones; 0 on laptops and desktops.
 * Writes nothing to the console, also before cv_init(), when it gives
 * CV_NOT_INITIALISED. CV_TRUNCATED when a firmware name was longer than its
 * field. */
CV_API int32_t cv_get_hardware(cv_hardware* hardware);

/* The controllers record, as get_controllers(): the physical game
 * controllers in the order the system lists them (the input devices file on
 * Linux and under Wine, the Raw Input list on Windows), the daemons' virtual
 * pads left out; the first min(count, CV_MAX_CONTROLLERS) entries of
 * `controllers` are filled, the rest are zero. Reads what cv_get_device()
 * reads, the firmware's names and the input devices. Writes nothing to the
 * console, also before cv_init(), when it gives CV_NOT_INITIALISED. */
CV_API int32_t cv_get_controllers(cv_controllers* controllers);

/* A watch of the dock: tells when the dock signals change, reading them
 * again when the kernel announces a change of a display connector ("drm"),
 * a power supply ("power_supply") or an input device ("input"), and then
 * every second for 10 seconds (an output turned on after its hotplug sends
 * no event of its own). Where no such announcements can be had, or may
 * never arrive (a sandbox without the netlink socket or with a network
 * namespace of its own, Windows, Wine), it reads them on a thread of its
 * own every 2 seconds. Every reading is cv_get_dock_signals()'s: silent.
 * Any thread may use a watch; its checks take turns. Any number of watches
 * may exist at once. It is DockWatch of <CorvaneLib/DockWatch.h>.
 *
 * A watch closed, or being closed by another thread, is never touched
 * again: a check or cv_watch_fd() that comes after the close finds no watch
 * (CV_BAD_ARGUMENT, -1), and a check already under way when the close comes
 * ends normally, the watch released after it. (A handle is only looked up,
 * never followed, and no two cv_watch_open() calls of a process hand out the
 * same value, so a stale handle never reaches a watch opened later.)
 *
 * Across fork(): a child that inherits an open watch shares its parent's
 * socket, timer and epoll descriptor and has none of its reader thread, so
 * the child's first cv_watch_check() or cv_watch_fd() on it opens it again
 * (as cv_watch_open() does: a reading, a socket of its own or a reader
 * thread of its own) and the handle goes on in the child as its own watch;
 * ask cv_watch_fd() again there, the number is another. That check sets
 * *changed to 1 when its reading differs from the last one the watch gave.
 * The parent's watch is left as it was: it still hears every event. The
 * inherited copy is never taken apart in the child (its thread is not
 * there), so its descriptors stay open in the child until the child ends;
 * closing the handle in the child closes the child's own watch.
 *
 * What each call does on the caller's thread:
 * - cv_watch_open: one reading (natively about 0.1 ms, under Wine about
 *   4 ms, a wineserver round trip per file); with events, the socket, a
 *   timer and an epoll descriptor; without, it starts the watch's reader
 *   thread (none exists before, and a process that opens no watch has
 *   none).
 * - cv_watch_check, nothing new: with events, one recvfrom() that finds
 *   nothing; without, no system call at all (it looks for the reader's
 *   latest reading: one atomic load). It reads no file either way.
 * - cv_watch_check after an event of those devices, and on the settling
 *   clock after it: one reading on the caller's thread (natively about
 *   0.1 ms). The reader thread's readings are only compared and copied: a
 *   check never waits for one (the lock it may take is held by the reader
 *   only to copy a finished reading in).
 * - cv_watch_close: closes the descriptors; with a reader thread, stops and
 *   joins it, at once while it waits, or when the reading it is making ends
 *   (a few milliseconds under Wine). Any thread may close a watch.
 * A process that exits with a watch open ends its reader thread with it;
 * close watches before unloading the library. */
typedef struct cv_watch cv_watch;

/* Opens a watch into *watch, with one reading of the signals made now as its
 * starting point: CV_OK; CV_NOT_INITIALISED before cv_init() (nothing is
 * opened, read or allocated, *watch is set to NULL); CV_BAD_ARGUMENT for a
 * null `watch`; CV_UNAVAILABLE when out of memory. */
CV_API int32_t cv_watch_open(cv_watch** watch);

/* A descriptor that becomes readable when an event has arrived or a
 * reading on the clock is due, for the caller's own poll/epoll loop (then
 * call cv_watch_check()); -1 when the watch has no events and goes by its
 * reader's clock alone, and for a null or closed `watch`. Owned by the
 * watch. */
CV_API int cv_watch_fd(const cv_watch* watch);

/* Never blocks. Takes the events that arrived and, when one of them
 * concerns the dock or a reading on the settling clock is due, reads the
 * signals again; takes the reader thread's newest reading, if any. Fills
 * *signals with the latest reading (every field, `docked` included, as far
 * as its `size` allows) and sets *changed to 1 when this check took a new
 * reading and it differs from the one before it in any criterion or in
 * `docked`, else 0. Reads no file and prints nothing when no reading was
 * due. CV_OK, or CV_BAD_ARGUMENT (nothing done) for a null pointer, a
 * size below CV_DOCK_SIGNALS_SIZE_V1 or a watch that is closed, or
 * CV_UNAVAILABLE when out of memory (or when, in a child after fork, the
 * watch could not be opened again). */
CV_API int32_t cv_watch_check(cv_watch* watch, cv_dock_signals* signals, int* changed);

/* Closes the watch and releases everything it holds, its reader thread
 * joined (when another thread is inside cv_watch_check() on it, once that
 * check returns); NULL, and a watch closed already, are fine. */
CV_API void cv_watch_close(cv_watch* watch);

/* The largest size cv_machine_report() ever needs, terminator included. */
enum { CV_MACHINE_REPORT_MAX_SIZE = 1048577 };

/* Writes the machine report, get_machine_report() of the C++ library: one
 * NUL-terminated UTF-8 JSON text (format 1, at most 1 MiB) describing what the
 * library sees on this machine, its answers, the console texts they produced
 * and the files it read, without serial numbers or hardware addresses. It
 * writes nothing to the console. Returns the size the report needs,
 * terminator included; when that is more than `size`, only the terminator is
 * written, at buffer[0]. A null `buffer` (or `size` 0) writes nothing: the
 * call only measures. The machine is asked anew on each call, so a report
 * measured first may have grown by the second call: a buffer of
 * CV_MACHINE_REPORT_MAX_SIZE bytes always suffices. Returns 0, writing an
 * empty text when it can, before cv_init() (or out of memory). */
CV_API size_t cv_machine_report(char* buffer, size_t size);

/* A receiver of the library's console texts: `text` holds `size` bytes (not
 * NUL-terminated), valid during the call only; `stream` is CV_CONSOLE_OUT or
 * CV_CONSOLE_ERR. */
typedef void (*cv_console_sink)(void* context, int32_t stream, const char* text, size_t size);

/* Sends every text the library writes to `sink` (called with `context`)
 * instead of file descriptors 1 and 2; a null `sink` restores those. It is
 * set_console_sink() of <CorvaneLib/CorvaneConsole.h>, whose rules apply:
 * the sink is called on the querying thread, possibly on several threads at
 * once, so it must be thread-safe; it must not unwind; it may call queries;
 * when this returns the previous sink is no longer running or called. A call
 * from within a sink is ignored (and must not be made from within a sink set
 * through the C++ set_console_sink()). Needs no cv_init(). */
CV_API void cv_set_console_sink(cv_console_sink sink, void* context);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* CORVANELIB_CORVANE_H */
