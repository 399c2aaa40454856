#pragma once

#include <memory>
#include <string>

#include "platform/LibraryPlatform.h"
#include "Platform/LinuxUtilities.h"

namespace CorvaneLib {

// The library's own Linux platform object: every raw query is answered from
// the Linux machine's files below the root it is given once, when made (""
// on Linux, "\\?\unix" or "Z:" under Wine, a replayed machine's directory).
class LinuxPlatform final : public LinuxUtilities, public LibraryPlatform {
public:
    // `replayed_kernel_release` is the kernel release a replayed machine
    // recorded, or null on a real machine.
    LinuxPlatform(std::string root, const std::string* replayed_kernel_release);
    ~LinuxPlatform() override;

    bool is_docked() override { return read_is_docked(*this); }
    // Detection on the processor's model name alone (no flag words) and the
    // firmware's maker below the root.
    std::shared_ptr<FDevice> get_device() override;
    std::shared_ptr<FCPUInfo> get_cpu_info() override;
    std::shared_ptr<FBattery> get_battery_status() override;
    std::shared_ptr<FOSVerInfo> get_os_version() override;
    bool get_is_external_monitor_connected() override;
    bool get_is_steam_deck_native_resolution() override;
    bool get_keyboard_detected() override;
    bool get_mouse_detected() override;
    bool get_external_controller_detected() override;

    IPlatformUtilities& platform() override { return *this; }
    const std::string* linux_root() const override { return &root_; }
    DetectionSource detection(Hardware::Machine& machine) override;
    std::shared_ptr<FCPUInfo> cpu_for_detection() override;
    FirmwareStrings firmware_strings() override;
    void read_devices(HardwareFacts& facts, bool with_panel) override;
    DockFacts dock_answers(Hardware::Machine& machine) override;
    // Each record is read anew in each call.
    bool records_are_new() const override { return true; }
    void describe(MachineSource& source) const override;

private:
    const std::string root_;
    const bool replayed_;
    const std::string kernel_release_;
};

}  // namespace CorvaneLib
