#pragma once

#include <memory>
#include <string>

#include "device/DeviceJudgement.h"
#include "dock/DockCriteria.h"
#include "FCPUInfo.h"
#include "FDockSignals.h"
#include "hardware/HardwareReader.h"

namespace CorvaneLib {

class IPlatformUtilities;
struct MachineSource;
namespace Hardware {
struct Machine;
}  // namespace Hardware

// Where the queries' facts come from, besides the public interface: chosen
// once for a platform object, never asked per query which object it is.
// The library's own platform objects (those IPlatformUtilities::GetInstance()
// makes, PlatformChoice.cpp) are their own source, with their cheaper ways;
// a host's own platform class is given a HostPlatform, which asks its public
// queries once each.
class LibraryPlatform {
public:
    // The object whose public queries answer.
    virtual IPlatformUtilities& platform() = 0;

    // The root below which the Linux machine's files are read ("" on Linux,
    // "\\?\unix" or "Z:" under Wine, a replayed machine's directory), or
    // null where the answers come from elsewhere (the Windows API, a host's
    // class).
    virtual const std::string* linux_root() const = 0;

    // How Steam Deck detection asks for the processor and the firmware's
    // maker and names in the query reading `machine`.
    virtual DetectionSource detection(Hardware::Machine& machine) = 0;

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

    // The dock criteria as the platform object's own queries answer them,
    // charging `machine`'s.
    virtual DockFacts dock_answers(Hardware::Machine& machine) = 0;

    // Whether each record the public queries return is new and held by
    // nobody else, so that it may be moved to the caller rather than copied
    // (a host's class may keep the records it returns).
    virtual bool records_are_new() const = 0;

    // Whether the dock signals of a handheld of the table are the public
    // queries' answers, as a host's own class gives them, rather than the
    // handheld's judgement of the facts.
    virtual bool dock_from_queries() const { return false; }

    // What the machine report says of where the answers came from.
    virtual void describe(MachineSource& source) const = 0;

protected:
    ~LibraryPlatform() = default;
};

// The source of a host's own platform class: its public queries, each asked
// once; the hardware record's facts from the Linux machine's files where
// the public Linux classes read them (natively: a host's class lives in the
// C++ library, the Windows DLL has none), none elsewhere.
class HostPlatform final : public LibraryPlatform {
public:
    explicit HostPlatform(IPlatformUtilities& platform) : platform_(platform) {}

    IPlatformUtilities& platform() override { return platform_; }
    const std::string* linux_root() const override { return nullptr; }
    DetectionSource detection(Hardware::Machine& machine) override;
    std::shared_ptr<FCPUInfo> cpu_for_detection() override;
    FirmwareStrings firmware_strings() override;
    void read_devices(HardwareFacts& facts, bool with_panel) override;
    DockFacts dock_answers(Hardware::Machine& machine) override;
    bool records_are_new() const override { return false; }
    bool dock_from_queries() const override { return true; }
    void describe(MachineSource& source) const override;

private:
    IPlatformUtilities& platform_;
};

// Records `platform` as the object GetInstance() made, `own` being its
// LibraryPlatform side. Called once, before the object is handed out.
void set_library_platform(const IPlatformUtilities* platform, LibraryPlatform* own);

// The source of `platform`, chosen once when the library takes it up
// (CV_Init()): its own LibraryPlatform side when it is the object
// GetInstance() made, else a HostPlatform made for it and kept for the
// process.
LibraryPlatform& source_for(IPlatformUtilities& platform);

// The machine report's "answered_by" for answers read below `linux_root`
// (LibraryPlatform::linux_root()): "linux", "linux via Z:"; "windows" for
// null.
std::string answered_by_root(const char* linux_root);

// Whether CV_Init() has set the platform up: the queries answer only then.
bool library_initialised();

// The platform object CV_Init() set up, or null before it.
IPlatformUtilities* initialised_platform();

// Its source (source_for), or null before CV_Init().
LibraryPlatform* initialised_source();

// Asks `platform` for its device and then each dock criterion once, in
// order (DockCriteria.h), and fills `signals` with the answers and the
// judgement is_docked() would make on them. Every console text of the
// queries is dropped.
void read_dock_signals(LibraryPlatform& source, FDockSignals& signals);
// The same for any platform object, asked as a host's class is.
void read_dock_signals(IPlatformUtilities& platform, FDockSignals& signals);

// is_docked()'s answer and texts for the library's own objects, which
// override it: the machine read once (the battery once for the device and
// for charging, each file once) rather than each query on its own.
bool read_is_docked(LibraryPlatform& source);

}  // namespace CorvaneLib
