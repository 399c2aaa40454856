#pragma once

#include <memory>
#include <string>

#include "FCPUInfo.h"
#include "FDockSignals.h"
#include "hardware/HardwareReader.h"

namespace CorvaneLib {

class IPlatformUtilities;

// What the library's own platform objects (the one that
// IPlatformUtilities::GetInstance() makes) tell besides the public
// interface: where they read, and the cheaper ways to what detection and
// the hardware record need. PlatformChoice.cpp makes them.
class LibraryPlatform {
public:
    // The root below which the Linux machine's files are read ("" on Linux,
    // "\\?\unix" or "Z:" under Wine, a replayed machine's directory), or
    // null where the answers come from the Windows API.
    virtual const std::string* linux_root() const = 0;

    // The processor record that Steam Deck detection needs: the model name
    // is enough, and the flag words (the costly part) may be left out.
    // Prints what get_cpu_info() prints.
    virtual std::shared_ptr<FCPUInfo> cpu_for_detection() = 0;

    // The facts of the hardware record (Hardware.h): the firmware's names,
    // and the rest (input devices, connectors, and the built-in panel when
    // `with_panel`) into `facts`, whose firmware stays as it is. Print
    // nothing.
    virtual FirmwareStrings firmware_strings() = 0;
    virtual void read_devices(HardwareFacts& facts, bool with_panel) = 0;

    // The machine report's "answered_by": "linux", "linux via Z:", "windows".
    virtual std::string answered_by() const = 0;

    // The kernel release a replayed machine recorded, or null: the running
    // kernel's.
    virtual const std::string* replayed_kernel_release() const = 0;

protected:
    ~LibraryPlatform() = default;
};

// Records `platform` as the object GetInstance() made, `own` being its
// LibraryPlatform side. Called once, before the object is handed out.
void set_library_platform(const IPlatformUtilities* platform, LibraryPlatform* own);

// The LibraryPlatform side of `platform` when it is the object
// GetInstance() made: one of the library's own classes, whose records are
// new in each call and held by nobody else (so they may be moved to the
// caller). Null for a host's own platform class, which may keep the
// records it returns, and is asked as always.
LibraryPlatform* library_part(const IPlatformUtilities& platform);

// The machine report's "answered_by" for answers read below `linux_root`
// (LibraryPlatform::linux_root()): "linux", "linux via Z:"; "windows" for
// null.
std::string answered_by_root(const char* linux_root);

inline bool is_library_platform(const IPlatformUtilities& platform) {
    return library_part(platform) != nullptr;
}

// Whether CV_Init() has set the platform up: the queries answer only then.
bool library_initialised();

// The platform object CV_Init() set up, or null before it.
IPlatformUtilities* initialised_platform();

// Asks `platform` for its device and then each dock criterion once, in
// order (DockCriteria.h), and fills `signals` with the answers and the
// judgement is_docked() would make on them. Every console text of the
// queries is dropped.
void read_dock_signals(IPlatformUtilities& platform, FDockSignals& signals);

// is_docked()'s answer and texts for the library's own objects, which
// override it: the machine read once (the battery once for the device and
// for charging, each file once) rather than each query on its own.
bool read_is_docked(IPlatformUtilities& platform);

}  // namespace CorvaneLib
