// Which platform object the library makes, once, for the whole process: a
// replayed machine's Linux files; the Linux machine's files, natively or
// through Wine; or, on Windows itself, the Windows API.
#include "platform/PlatformChoice.h"

#include <memory>
#include <string>

#include "hardware/Hardware.h"
#include "IPlatformUtilities.h"
#include "platform/LibraryPlatform.h"
#include "platform/LinuxPlatform.h"
#include "system/WineCheck.h"
#if defined(_WIN32)
#include "platform/WindowsUtilities.h"
#include "system/win32/Win32System.h"
#include "report/MachineReport.h"
#endif

namespace CorvaneLib {

namespace {

#if defined(_WIN32)
// Windows itself: CPUID answers in microseconds, flags and all, so there is
// nothing to leave out for detection.
class NativeWindowsPlatform final : public WindowsUtilities, public LibraryPlatform {
public:
    NativeWindowsPlatform() : WindowsUtilities(win32_system()) {}

    bool is_docked() override { return read_is_docked(*this); }
    IPlatformUtilities& platform() override { return *this; }
    const std::string* linux_root() const override { return nullptr; }
    DetectionSource detection(Hardware::Machine& machine) override {
        return Hardware::detection_of(machine);
    }
    std::shared_ptr<FCPUInfo> cpu_for_detection() override { return get_cpu_info(); }
    FirmwareStrings firmware_strings() override { return WindowsUtilities::firmware_strings(); }
    void read_devices(HardwareFacts& facts, bool with_panel) override {
        WindowsUtilities::read_devices(facts, with_panel);
    }
    DockFacts dock_answers(Hardware::Machine& machine) override {
        return Hardware::answers_from_facts(machine);
    }
    bool records_are_new() const override { return true; }
    // No Linux file is read for the answers.
    void describe(MachineSource& source) const override {
        source.linux_files = false;
        source.root.clear();
        source.answered_by = answered_by_root(nullptr);
        source.replayed_kernel_release = nullptr;
    }
};
#endif

template <typename Platform, typename... Arguments>
std::shared_ptr<IPlatformUtilities> make(Arguments&&... arguments) {
    auto platform = std::make_shared<Platform>(std::forward<Arguments>(arguments)...);
    set_library_platform(platform.get(), platform.get());
    return platform;
}

std::shared_ptr<IPlatformUtilities> make_platform() {
    // Under Wine the machine is Linux, when its files can be reached.
    const char* root = WineCheck::linux_files_root();
#if defined(_WIN32)
    if (root == nullptr) return make<NativeWindowsPlatform>();
#endif
    return make<LinuxPlatform>(root != nullptr ? root : "", nullptr);
}

// Made once and never deleted, so that the object outlives the static
// destructors for a host's thread still querying at exit. The pointer keeps
// it reachable: leak checkers count it as still in use, not as lost.
std::shared_ptr<IPlatformUtilities>* INSTANCE = nullptr;
bool instance_handed_out = false;

}  // namespace

bool replay_machine(const std::string& directory, const std::string& kernel_release) {
    if (instance_handed_out || INSTANCE != nullptr) return false;
    INSTANCE =
        new std::shared_ptr<IPlatformUtilities>(make<LinuxPlatform>(directory, &kernel_release));
    return true;
}

std::shared_ptr<IPlatformUtilities>& IPlatformUtilities::GetInstance() {
    // The first call may come from several threads at once: a function-local
    // static is made once, the others waiting (not std::call_once, which asks
    // for glibc 2.34's pthread_once).
    // A replayed machine's object, when one was made before.
    static std::shared_ptr<IPlatformUtilities>* const made = [] {
        if (INSTANCE == nullptr)
            INSTANCE = new std::shared_ptr<IPlatformUtilities>(make_platform());
        instance_handed_out = true;
        return INSTANCE;
    }();
    return *made;
}

}  // namespace CorvaneLib
