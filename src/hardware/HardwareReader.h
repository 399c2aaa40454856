#pragma once

#include <string>
#include <vector>

#include "firmware/DmiReader.h"
#include "display/DrmReader.h"
#include "input/InputDevicesReader.h"
#include "display/PanelReader.h"

namespace CorvaneLib {

// Everything the hardware record is judged on, read the same way on every
// system (Linux's files natively and under Wine; Windows' own calls
// there).
struct HardwareFacts {
    FirmwareStrings firmware;
    std::vector<InputDevice> inputs;  // in the system's order
    // The external kinds as the platform object's own queries judge them
    // (get_keyboard_detected() and the others: the Steam Deck's rules).
    InputPeripherals own_rules;
    PanelFacts panel;
    DisplayOutputs displays;  // the external connectors
    // No connector is marked as a built-in panel, and only one has a screen
    // (the one `displays` judged; `panel` holds its EDID, present false):
    // Windows gives headless and some virtual setups' only display as
    // DisplayPort. On a handheld that screen is its panel. Linux names its
    // panels.
    bool sole_screen_unmarked = false;
};

// The Linux files of the hardware record below a root: the firmware's
// names ("/sys/class/dmi/id"), "/proc/bus/input/devices" and the display
// connectors of "/sys/class/drm".
class HardwareReader {
public:
    // Prints nothing, throws nothing but std::bad_alloc.
    static HardwareFacts read(const std::string& root);

    // The firmware's names alone.
    static FirmwareStrings read_firmware(const std::string& root);

    // The rest: the input devices, the connectors and (`with_panel`) the
    // built-in panel, into `facts`, whose firmware stays as it is: each file
    // read once, the connectors listed once.
    static void read_devices(const std::string& root, HardwareFacts& facts, bool with_panel = true);

    // The input devices alone, into facts.inputs: one reading of
    // "/proc/bus/input/devices".
    static void read_inputs(const std::string& root, HardwareFacts& facts);
};

}  // namespace CorvaneLib
