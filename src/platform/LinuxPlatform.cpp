/*
 * Answers the platform queries by handing the root to the file readers and picking from their
 * results. The public queries keep no result between calls, so each one reads its files again. The
 * detection() and dock_answers() overrides work on the caller's Hardware::Machine instead, which
 * lets one query share what it has read.
 */
#include "platform/LinuxPlatform.h"

#include <utility>

#include "device/DeviceJudgement.h"
#include "hardware/Hardware.h"
#include "battery/BatteryReader.h"
#include "cpu/CpuInfoReader.h"
#include "firmware/DmiReader.h"
#include "display/DrmReader.h"
#include "input/InputDevicesReader.h"
#include "os/OsReleaseReader.h"
#include "report/MachineReport.h"

namespace CorvaneLib {

// kernel_release_ is initialised from replayed_, so replayed_ must stay declared before it in the
// class. The release is copied, so the caller's string need not outlive the constructor.
LinuxPlatform::LinuxPlatform(std::string root, const std::string* replayed_kernel_release)
    : root_(std::move(root)),
      replayed_(replayed_kernel_release != nullptr),
      kernel_release_(replayed_ ? *replayed_kernel_release : std::string()) {}

LinuxPlatform::~LinuxPlatform() = default;

std::shared_ptr<FCPUInfo> LinuxPlatform::get_cpu_info() { return CpuInfoReader::read(root_); }

std::shared_ptr<FBattery> LinuxPlatform::get_battery_status() { return BatteryReader::read(root_); }

std::shared_ptr<FOSVerInfo> LinuxPlatform::get_os_version() { return OsReleaseReader::read(root_); }

bool LinuxPlatform::get_is_external_monitor_connected() {
    return DrmReader::read(root_).external_connected;
}

bool LinuxPlatform::get_is_steam_deck_native_resolution() {
    // Depends on external_shown, not external_connected: a monitor that is connected but not shown
    // still gives true.
    return !DrmReader::read(root_).external_shown;
}

bool LinuxPlatform::get_keyboard_detected() { return InputDevicesReader::read(root_).keyboard; }

bool LinuxPlatform::get_mouse_detected() { return InputDevicesReader::read(root_).mouse; }

bool LinuxPlatform::get_external_controller_detected() {
    return InputDevicesReader::read(root_).controller;
}

namespace {
// These callbacks cast the void* straight back to LinuxPlatform*, so the context must be passed as
// exactly that type. The class has two bases, and a pointer to one of them could hold a different
// address.
std::shared_ptr<FCPUInfo> cpu_of(void* platform) {
    return static_cast<LinuxPlatform*>(platform)->cpu_for_detection();
}
FirmwareVendor vendor_of(void* platform) {
    return DmiReader::read_vendor(*static_cast<LinuxPlatform*>(platform)->linux_root());
}
FirmwareStrings firmware_of(void* platform) {
    return static_cast<LinuxPlatform*>(platform)->firmware_strings();
}
}  // namespace

std::shared_ptr<FDevice> LinuxPlatform::get_device() {
    // is_linux() first, as the base does.
    const EPlatform system = is_linux() ? EPlatform::LINUX : EPlatform::OTHER;
    // The battery record is a temporary that lives until judge_device() returns, so its raw
    // pointer must not be kept any longer.
    return judge_device(*this, system, get_battery_status().get(),
                        {cpu_of, vendor_of, firmware_of, this});
}

std::shared_ptr<FCPUInfo> LinuxPlatform::cpu_for_detection() {
    return CpuInfoReader::read(root_, CpuInfoReader::Flags::LEFT_OUT);
}

FirmwareStrings LinuxPlatform::firmware_strings() { return HardwareReader::read_firmware(root_); }

void LinuxPlatform::read_devices(HardwareFacts& facts, bool with_panel) {
    HardwareReader::read_devices(root_, facts, with_panel);
}

DetectionSource LinuxPlatform::detection(Hardware::Machine& machine) {
    return Hardware::detection_of(machine);
}

DockFacts LinuxPlatform::dock_answers(Hardware::Machine& machine) {
    return Hardware::answers_from_facts(machine);
}

// A replay stands for the Linux machine it recorded, and gives its kernel.
void LinuxPlatform::describe(MachineSource& source) const {
    source.linux_files = true;
    source.root = root_;
    // A replay gives plain "linux" whatever its directory; otherwise a root of "Z:" gives "linux
    // via Z:".
    source.answered_by = replayed_ ? "linux" : answered_by_root(root_.c_str());
    // Points into this object, so `source` must not be used after the platform is gone.
    source.replayed_kernel_release = replayed_ ? &kernel_release_ : nullptr;
}

}  // namespace CorvaneLib
