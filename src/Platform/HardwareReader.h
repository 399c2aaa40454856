#pragma once

#include <string>
#include <vector>

#include "Platform/DmiReader.h"
#include "Platform/DrmReader.h"
#include "Platform/InputDevicesReader.h"
#include "Platform/PanelReader.h"

namespace CorvaneLib {

// Everything the hardware record is judged on, read the same way on every
// system (Linux's files natively and under Wine; Windows' own calls
// there).
struct HardwareFacts {
    FirmwareStrings firmware;
    std::vector<InputDevice> inputs;  // in the system's order
    PanelFacts panel;
    DisplayOutputs displays;  // the external connectors
};

// The Linux files of the hardware record below a root: the firmware's
// names ("/sys/class/dmi/id"), "/proc/bus/input/devices" and the display
// connectors of "/sys/class/drm".
class HardwareReader {
public:
    // Prints nothing, throws nothing but std::bad_alloc.
    static HardwareFacts read(const std::string& root);
};

}  // namespace CorvaneLib
