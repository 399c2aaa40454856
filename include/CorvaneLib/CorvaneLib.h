#pragma once

// The one header a host includes: #include <CorvaneLib/CorvaneLib.h>, with
// <prefix>/include on the include path (CMake target
// CorvaneLib::CorvaneLibShared, pkg-config module CorvaneLib).
//
// Contract shared by every function below:
// - Call CV_Init() first. Before it, every query writes
//   "Failed to get platform utilities!\n" to standard output and returns
//   false or null (get_dock_signals() returns null without a word).
// - CV_Init() may be called from several threads at once, also the first
//   time. Once it has returned on a thread, any query may run on any number
//   of threads at once; no query keeps state between calls.
// - A query may still run on a thread of the host while the process exits
//   (exit() or the return from main): the objects it uses are never
//   destroyed, and are released with the process.
// - Every call re-reads the system files it names; nothing is cached and
//   nothing is written to disk.
// - A record query returns a new heap object that the caller owns and
//   releases with delete (also through a CorvaneStruct pointer). Records from
//   different calls are independent. After CV_Init() they are never null on
//   Linux: a missing or unreadable file gives a record with default fields.
// - Nothing is thrown except std::bad_alloc.
// - Console texts are listed with each function. They go to the host's sink
//   when it set one (CorvaneConsole.h), else as bytes to file descriptors 1
//   (notices) and 2 (number-parse errors), after flushing the C streams
//   stdout and stderr. The C++ stream objects are never touched.
// - The host must be built with the standard library the library was built
//   with (libstdc++, not in debug mode): the records hold its containers.
//   The headers refuse to compile otherwise.

#include <memory>

// The version header is generated into the build tree; hosts reach it through
// the same <prefix>/include as this one.
#include <CorvaneLib/CorvaneVersion.h>

#include "CorvaneConsole.h"
#include "CorvaneExport.h"
#include "CorvaneStruct.h"
#include "DockWatch.h"
#include "FBattery.h"
#include "FCPUInfo.h"
#include "FControllers.h"
#include "FDevice.h"
#include "FDockSignals.h"
#include "FHardware.h"
#include "FOSVerInfo.h"
#include "FString.h"
#include "IPlatformUtilities.h"
#include "Platform/LinuxUtilities.h"
#include "Platform/UnixUtilities.h"
#include "Platform/WineUtilities.h"
#include "Utilities.h"

namespace CorvaneLib {

namespace version {
// Returns the library's version, CORVANE_VERSION_STRING of the build (e.g.
// "2.1.2"), as a new string the caller owns. Needs
// no CV_Init(), prints nothing, may be called from any thread at any time.
CORVANE_API FString ToString();
}  // namespace version

// The process-wide platform object: empty until CV_Init(), then the object
// every query forwards to. The first CV_Init() sets it, once, and nothing
// writes it again; hosts read it only (assigning to it is a data race with
// other readers). The object it points to is never destroyed; this pointer
// itself is destroyed with the other static objects at exit, which queries
// do not mind, as they do not read it.
CORVANE_API extern std::shared_ptr<IPlatformUtilities> PlatformUtilities;

// Sets up the platform object and returns true when it is available (always,
// unless allocation fails, which throws std::bad_alloc). Writes the banner
// "Corvane V<version> ready\n" (e.g. "Corvane V2.1.2 ready") to standard
// output on every call. Reads no file.
// Safe from several threads at once; calling it again is harmless.
CORVANE_API bool CV_Init();

// Returns whether the process runs under Wine: false for this native Linux
// library. Writes "This feature is not supported on unix systems yet.\n" to
// standard output. Reads no file.
CORVANE_API bool get_is_wine();

// Returns true on Linux (always, after CV_Init()). Prints nothing, reads no file.
CORVANE_API bool get_is_linux();

// Returns true when a Steam Deck scores at least 9 on the dock criteria
// (charging 3, external monitor 4, non-native resolution 3, keyboard 1,
// mouse 2, controller 3). On any other device it writes "Error: Dock
// detection is currently only supported on Steam Decks.\n" and returns false.
// Reads what get_device_info() reads, then the battery again, the display
// connectors of "/sys/class/drm" and "/proc/bus/input/devices"; the
// criteria themselves print nothing.
CORVANE_API bool get_is_docked();

// Returns a new FDockSignals (caller deletes): the device class and the six
// dock criteria, each asked once of the platform object in get_is_docked()'s
// order, with their weights, the score and get_is_docked()'s judgement on
// them. On any device the criteria are asked and answered (docked is false
// off a Steam Deck). Silent: it writes nothing to the console, not even
// before CV_Init(), when it returns null. Reads what get_device_info() and
// get_is_docked() read, on every call.
CORVANE_API FDockSignals* get_dock_signals();

// Returns a new FHardware (caller deletes): what the machine is. A model of
// the library's table of handhelds (the Steam Deck models, Lenovo's Legion
// Go and Go S, ASUS's ROG Ally models, MSI's Claw models, ZOTAC's Zone, and
// models of GPD, AYANEO and OneXPlayer) is HANDHELD, with the table's maker
// and model names, found by get_device_info()'s Steam Deck rules or else by
// the firmware's names ("/sys/class/dmi/id/sys_vendor", "product_name",
// "board_vendor", "board_name"); the Steam Machine (firmware that says
// Valve, no Deck's, no battery) is CONSOLE, never docked; any other machine
// is get_device_info()'s DESKTOP or LAPTOP, with the firmware's sys_vendor
// and product_name. Then
// the built-in controller's USB ids ("/proc/bus/input/devices"), the
// built-in panel (the connected eDP, DSI or LVDS connector of
// "/sys/class/drm": its "modes" and "edid") as held, and the dock judgement
// of a handheld: the dock criteria with its own controller and panel as the
// built-in ones (get_is_docked()'s answer on a Steam Deck). Silent: it
// writes nothing to the console; null before CV_Init().
CORVANE_API FHardware* get_hardware_info();

// Returns a new FControllers (caller deletes): the physical game
// controllers of "/proc/bus/input/devices" (on Windows, the Raw Input list)
// in the system's order, the first FControllers::MAX_LISTED listed and all
// counted, the daemons' virtual pads (Steam Input's, InputPlumber's) left
// out, one physical controller once however many interfaces it shows; each
// with its USB ids, bus, family (whose button labels it carries, by a table
// of ids) and whether it is the machine's own, by get_hardware_info()'s
// rules (the handheld table's row, found as that record finds it, gives the
// built-in controller its family: STEAM on a Steam Deck). `prompts` is the
// last external controller's family, else the built-in one's, else NONE.
// No names. Reads what get_device_info() reads, the firmware's names and
// the input devices. Silent: it writes nothing to the console; null before
// CV_Init().
CORVANE_API FControllers* get_controllers();

// Returns a new FCPUInfo (caller deletes) from "/proc/cpuinfo", with the
// core counts of the whole machine (all processor packages). Writes
// "Getting cpu info\n" to standard output, and "Invalid argument: stoi\n" or
// "Out of Range error: stoi\n" to standard error when the "cpu cores" value
// is missing or not a number (physical_cores then stays 0).
CORVANE_API FCPUInfo* get_cpu_info();

// Returns a new FDevice (caller deletes): platform, desktop/laptop by the
// battery, Steam Deck by the processor model name or else by SteamOS's
// "steamdeck" variant on a machine with a battery and Valve's (or unreadable)
// firmware that names no product other than a Deck's ("Jupiter", "Galileo").
// Reads the battery files, "/proc/cpuinfo" and, when the processor does not
// tell, the os-release file and "/sys/class/dmi/id/sys_vendor" (on Valve's
// firmware its other names too);
// writes what those readers
// write, plus "Steam Deck detected by CPU model name: <name>.\n" or
// "Steam Deck OS detected but model is unknown.\n" on a Steam Deck.
CORVANE_API FDevice* get_device_info();

// Returns a new FOSVerInfo (caller deletes) from the host's
// "/run/host/os-release" when it is a regular file (inside Steam's runtime
// container or a Flatpak, whose own /etc describes the container), else from
// "/etc/os-release", or "/usr/lib/os-release" when that is missing (all
// fields empty when none is).
// Writes "Invalid argument: stoi\n" or "Out of Range error: stoi\n" to
// standard error when VERSION is missing or does not start with a number
// (version then stays 0).
CORVANE_API FOSVerInfo* get_os_version();

// Returns a new FBattery (caller deletes) from the first of
// "/sys/class/power_supply/BAT0".."BAT9" whose "capacity" reads as a number
// (or, with none of those, the first other entry by name of type "Battery"
// that is not a peripheral's). is_connected_to_ac: a battery's "status" says
// "Charging" or "AC", or a "Mains" or "USB" power supply says it is online.
// Prints nothing.
CORVANE_API FBattery* get_battery_status();

// Returns the machine report: one JSON text (UTF-8, format 1) that describes
// what the library sees on this machine, for a player to attach to a bug
// report and a developer to read or replay with `corvane-probe --replay`. It
// holds "format" (1), "version", "system" (kernel release, container
// manager, Wine version or null), "answers" (every query's answer, asked
// once: linux, wine, docked, device, battery, cpu with its flags sorted, os,
// and dock with the six criteria as 0 or 1, score and threshold), "texts"
// (the console texts those queries produced, in order, each {"stream":
// "out" or "err", "text"}), "directories" (the listings the readers go
// through) and "files" (each path the queries read, with its "content" when
// it is UTF-8 text without NUL bytes, else "content_base64", or a "state":
// "absent", "unreadable", "not a regular file" or "too large"). Values of
// "U: Uniq=" lines and hardware addresses are left out, and nothing is read
// but what the queries read. At most 1 MiB; "shortened": true when the
// answers had to be cut to fit. Writes nothing to the console: not even
// before CV_Init(), when it returns an empty string.
CORVANE_API FString get_machine_report();

}  // namespace CorvaneLib
