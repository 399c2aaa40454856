#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/InputDevicesReader.h"

namespace CorvaneLib {

// One entry of the Raw Input device list (GetRawInputDeviceList), with what
// GetRawInputDeviceInfo tells of it.
struct RawInputDevice {
    // RIM_TYPEMOUSE, RIM_TYPEKEYBOARD, RIM_TYPEHID.
    static const std::uint32_t MOUSE = 0;
    static const std::uint32_t KEYBOARD = 1;
    static const std::uint32_t HID = 2;

    std::uint32_t type = HID;
    std::uint16_t usage_page = 0;  // a HID's top-level collection (RIDI_DEVICEINFO)
    std::uint16_t usage = 0;
    // RIDI_DEVICENAME, the interface path, e.g.
    // "\\?\HID#VID_046D&PID_C52B&MI_00#8&2a3c7e1f&0&0000#{884b96c3-...}".
    std::string name;
};

// Where a device is attached, and its vendor and product, as its interface
// path tells them.
struct RawInputId {
    enum class Bus { OTHER, USB, BLUETOOTH };
    Bus bus = Bus::OTHER;
    unsigned vendor = 0;
    unsigned product = 0;
};

// The Raw Input list judged by the rules the kernel's input devices are
// judged by on Linux: only devices on USB or Bluetooth count, and neither
// the Steam Deck's own controls, Steam's virtual pads
// (28de:11ff) nor the keyboard and mouse Wine makes (vendor 845e).
class RawInputDecoder {
public:
    // A keyboard or mouse is Raw Input's own kind; a controller is a HID
    // whose collection is a joystick, game pad or multi-axis controller
    // (Generic Desktop page, usages 4, 5, 8).
    static InputPeripherals judge(const std::vector<RawInputDevice>& devices);

    // The devices on USB or Bluetooth as the hardware record takes them
    // from /proc/bus/input/devices on Linux, in the list's order: bus 3 or
    // 5, the ids, and the kind as judge() sees it; Wine's own keyboard and
    // mouse as devices software made.
    static std::vector<InputDevice> devices(const std::vector<RawInputDevice>& devices);

    // Reads an interface path, letters in either case:
    //   USB        \\?\HID#VID_28DE&PID_1205&MI_02#...
    //   Bluetooth  \\?\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002054c_PID&09cc&Col01#...
    //   Bluetooth LE \\?\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_PID&0b13_...#...
    //                (the pad interface of an Xbox pad:
    //                ...}&Dev&VID_045E&PID_0B13&REV_0509&IG_00#...)
    // Any other path (ACPI, I2C and PS/2 devices, software devices) is bus
    // OTHER; so is a USB or Bluetooth path without both ids.
    static RawInputId parse_name(std::string_view name);
};

}  // namespace CorvaneLib
