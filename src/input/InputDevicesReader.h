#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/ReadFiles.h"

namespace CorvaneLib {

// Which kinds of external input device are attached.
struct InputPeripherals {
    bool keyboard = false;
    bool mouse = false;
    bool controller = false;
};

// One device of the list, on USB or Bluetooth, as the rules see it.
struct InputDevice {
    std::uint16_t bus = 0;  // BUS_USB (3) or BUS_BLUETOOTH (5)
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    bool virtual_device = false;  // made by software, below /devices/virtual/input/
    bool keyboard = false;
    bool mouse = false;
    bool controller = false;
    // The physical device it is an interface of, as a hash of the sysfs
    // path of that device (a USB device, a Bluetooth connection); 0 unknown.
    // One controller's interfaces (a pad, its keyboard and mouse) share it.
    std::uint64_t parent = 0;
};

// The kernel's list of input devices, "/proc/bus/input/devices": one block of
// "I:", "N:", "P:", "S:", "U:", "H:" and "B:" lines per device, blocks
// separated by blank lines.
class InputDevicesReader {
public:
    // The file read: "/proc/bus/input/devices".
    static const char* const PATH;
    static const ReadFiles FILES;

    // Reads root + "/proc/bus/input/devices". A file that cannot be read gives
    // all false. Prints nothing.
    static InputPeripherals read(const std::string& root);

    // external() of parse_devices(text).
    static InputPeripherals parse(std::string_view text);

    // Every device of `text` on USB or Bluetooth, in the file's order, with
    // its ids and its kinds by udev's input_id rules on its bitmaps, into
    // `devices` (emptied first): the one reading of the file. A block
    // without a readable "I:" line, in the kernel's layout, is left out.
    static void parse_devices(std::string_view text, std::vector<InputDevice>& devices);

    // The kinds of the external devices by the platform's own rules: none
    // made by software, neither the Steam Deck's own controls (on any
    // machine) nor the handheld daemons' virtual pads.
    static InputPeripherals external(const std::vector<InputDevice>& devices);

    // The Steam Deck's own controls (the table's Steam Deck controller ids),
    // whose keyboard and mouse interfaces pass as a keyboard and a mouse.
    static bool is_steam_deck_controls(unsigned vendor, unsigned product);

    // The virtual pads the handheld daemons make, which are never a
    // controller of the player's: Steam Input's (USB 28de:11ff, "Microsoft
    // X-Box 360 pad N") and InputPlumber's (28de:12f0 and 28de:12fa-12ff).
    static bool is_virtual_pad(unsigned vendor, unsigned product);

    // Valve's Steam Controllers, the 2015 one (28de:1102 wired, 1106
    // Bluetooth) and the new one (1302 wired, 1303 Bluetooth): a game
    // controller whatever their interfaces say (in lizard mode only a
    // keyboard and a mouse show). Their receivers (1142; 1304 and 1305) are
    // not: their interfaces are there without a controller, which is a
    // controller where the kernel's hid-steam shows its gamepad.
    static bool is_steam_controller(unsigned vendor, unsigned product);

    // The hash of the physical device `sysfs` ("S: Sysfs=" of a block) is an
    // input of: the path without its "input/inputN", its HID device
    // ("0003:054C:0CE6.0004") and its USB interface ("3-2:1.0"); 0 for an
    // empty path.
    static std::uint64_t parent_of(std::string_view sysfs);

    // The kinds a device with these bitmaps ("B: EV=", "KEY=", ...) is, by
    // udev's input_id rules; an unreadable bitmap has no bit set.
    static InputPeripherals kinds(std::string_view ev, std::string_view key, std::string_view rel,
                                  std::string_view abs, std::string_view prop);
};

}  // namespace CorvaneLib
