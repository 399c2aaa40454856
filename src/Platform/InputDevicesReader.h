#pragma once

#include <string>
#include <string_view>

namespace CorvaneLib {

// Which kinds of external input device are attached.
struct InputPeripherals {
    bool keyboard = false;
    bool mouse = false;
    bool controller = false;
};

// The kernel's list of input devices, "/proc/bus/input/devices": one block of
// "I:", "N:", "P:", "S:", "U:", "H:" and "B:" lines per device, blocks
// separated by blank lines.
class InputDevicesReader {
public:
    // Reads root + "/proc/bus/input/devices". A file that cannot be read gives
    // all false. Prints nothing.
    static InputPeripherals read(const std::string& root);

    // Sorts each device by udev's input_id rules on its bitmaps, and counts the
    // external ones: on USB or Bluetooth, and neither the Steam Deck's own
    // controls nor a virtual device.
    static InputPeripherals parse(std::string_view text);
};

}  // namespace CorvaneLib
