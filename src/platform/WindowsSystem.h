#pragma once

#include <string>
#include <vector>

#include "cpu/CpuidDecoder.h"
#include "display/DisplayPaths.h"
#include "battery/PowerStatus.h"
#include "input/RawInputDevices.h"
#include "os/WindowsVersion.h"

namespace CorvaneLib {

// What Windows itself reports, as plain values: the one place through which
// WindowsUtilities reaches the system. Win32System is the real one; tests
// hand in their own machine. Every call asks the system anew, may run on any
// number of threads at once, prints nothing and throws nothing but
// std::bad_alloc. A call that returns false could not ask.
class WindowsSystem {
public:
    virtual ~WindowsSystem() = default;

    // GetSystemPowerStatus.
    virtual bool power_status(PowerStatus& status) = 0;

    // CPUID on the calling thread's processor.
    virtual CpuidLeaves cpuid() = 0;

    // The records of GetLogicalProcessorInformationEx(RelationProcessorCore),
    // as bytes (see ProcessorTopology); empty when they cannot be had.
    virtual std::vector<unsigned char> processor_cores() = 0;

    // RtlGetVersion, and the feature update's name ("23H2") from the
    // registry, empty when it has none.
    virtual bool version(WindowsVersionNumbers& numbers, std::string& display_version) = 0;

    // QueryDisplayConfig(QDC_ALL_PATHS).
    virtual bool display_paths(std::vector<DisplayPath>& paths) = 0;

    // GetRawInputDeviceList, each device with its name and HID collection.
    virtual bool raw_input_devices(std::vector<RawInputDevice>& devices) = 0;

    // GetSystemFirmwareTable('RSMB', 0): the SMBIOS data as Windows gives it
    // (see SmbiosTable); empty when it cannot be had.
    virtual std::vector<unsigned char> firmware_table() = 0;

    // The "EDID" value of `registry_key`'s "Device Parameters" below
    // HKEY_LOCAL_MACHINE (DisplayPathDecoder::monitor_registry_key), as
    // bytes.
    virtual bool monitor_edid(const std::string& registry_key, std::string& edid) {
        (void)registry_key;
        (void)edid;
        return false;
    }
};

}  // namespace CorvaneLib
