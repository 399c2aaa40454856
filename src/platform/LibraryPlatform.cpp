#include "platform/LibraryPlatform.h"

#include <atomic>

#include "IPlatformUtilities.h"
#include "system/WineCheck.h"
#include "report/MachineReport.h"

namespace CorvaneLib {

namespace {
// The object GetInstance() made and its LibraryPlatform side. Set once,
// before the object is handed out.
std::atomic<const IPlatformUtilities*> made{nullptr};
LibraryPlatform* made_own = nullptr;

// Where a host's class has the hardware record's files read: the Linux
// machine's, where the library is the C++ library on Linux (the only one a
// host can derive a class from); none in the Windows DLL, whose interface
// is C alone.
const char* host_files_root() {
    const char* root = WineCheck::linux_files_root();
    return root != nullptr && *root == '\0' ? root : nullptr;
}
}  // namespace

void set_library_platform(const IPlatformUtilities* platform, LibraryPlatform* own) {
    made_own = own;
    made.store(platform, std::memory_order_release);
}

std::string answered_by_root(const char* linux_root) {
    if (linux_root == nullptr) return "windows";
    return *linux_root == '\0' ? "linux" : std::string("linux via ") + linux_root;
}

LibraryPlatform& source_for(IPlatformUtilities& platform) {
    if (&platform == made.load(std::memory_order_acquire) && made_own != nullptr) return *made_own;
    // Kept for the process, as the platform object is.
    return *new HostPlatform(platform);
}

DetectionSource HostPlatform::detection(Hardware::Machine&) { return queries_of(platform_); }

std::shared_ptr<FCPUInfo> HostPlatform::cpu_for_detection() { return platform_.get_cpu_info(); }

FirmwareStrings HostPlatform::firmware_strings() {
    const char* root = host_files_root();
    return root != nullptr ? HardwareReader::read_firmware(root) : FirmwareStrings();
}

void HostPlatform::read_devices(HardwareFacts& facts, bool with_panel) {
    if (const char* root = host_files_root()) HardwareReader::read_devices(root, facts, with_panel);
}

void HostPlatform::describe(MachineSource& source) const {
    source.root = WineCheck::files_root();
    source.answered_by = answered_by_root(WineCheck::linux_files_root());
}

}  // namespace CorvaneLib
