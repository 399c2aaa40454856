#pragma once

#include <memory>

#include "IPlatformUtilities.h"
#include "hardware/HardwareReader.h"
#include "platform/WindowsSystem.h"

namespace CorvaneLib {

// Windows itself (not Wine): every raw query is answered from what the
// system reports, asked anew on each call, in the terms the Linux platform
// uses, so that a host reads the answers alike on both. Platform OTHER.
class WindowsUtilities : public IPlatformUtilities {
public:
    explicit WindowsUtilities(std::shared_ptr<WindowsSystem> system);
    ~WindowsUtilities() override;

    // False, without a notice: this class runs only where Wine is not.
    bool is_running_under_wine() override;
    bool is_linux() override;

    // CPUID's vendor, brand string and flags under Linux's names; the core
    // counts of the whole machine. Prints "Getting cpu info", as on Linux.
    // Never empty.
    std::shared_ptr<FCPUInfo> get_cpu_info() override;

    // GetSystemPowerStatus: no system battery gives has_battery false (a
    // desktop); the AC line online gives is_connected_to_ac. Empty when the
    // status cannot be read or its battery flag is unknown. Prints nothing.
    std::shared_ptr<FBattery> get_battery_status() override;

    // RtlGetVersion (see WindowsVersion). Empty when it cannot be asked.
    std::shared_ptr<FOSVerInfo> get_os_version() override;

    // QueryDisplayConfig: a screen on an external connector; the native
    // resolution is lost when such a screen is shown on. As on Linux, false
    // and true when the paths cannot be read.
    bool get_is_external_monitor_connected() override;
    bool get_is_steam_deck_native_resolution() override;

    // The Raw Input device list (see RawInputDecoder). False when it cannot
    // be read.
    bool get_keyboard_detected() override;
    bool get_mouse_detected() override;
    bool get_external_controller_detected() override;

    // The hardware record's facts: the firmware's names from SMBIOS, the Raw
    // Input devices, the display paths and the built-in panel's EDID (its
    // first detailed timing standing for the native mode, which Windows
    // gives no list of). Where no path is marked a built-in panel and one
    // screen alone is there, that screen stands for the panel and
    // `sole_screen_unmarked` says so. Prints nothing.
    HardwareFacts hardware_facts();
    // The same in two parts: the firmware's names; the rest into `facts`.
    FirmwareStrings firmware_strings();
    void read_devices(HardwareFacts& facts, bool with_panel = true);

private:
    DisplayOutputs displays();
    InputPeripherals peripherals();

    std::shared_ptr<WindowsSystem> system_;
};

}  // namespace CorvaneLib
