#include "input/RawInputDevices.h"

namespace CorvaneLib {

namespace {

// Wine's own vendor number: the keyboard and mouse it makes for every
// process, whatever is plugged in, are "\\?\HID#VID_845E&PID_0002" and
// "PID_0001". Like the devices software makes on Linux, they do not count.
const unsigned VENDOR_WINE = 0x845e;

// HID usages of the Generic Desktop page.
const std::uint16_t GENERIC_DESKTOP = 0x01;
const std::uint16_t JOYSTICK = 0x04;
const std::uint16_t GAME_PAD = 0x05;
const std::uint16_t MULTI_AXIS_CONTROLLER = 0x08;

// The Bluetooth services of a HID: classic HID, and HID over GATT.
const std::string_view BLUETOOTH_HID = "{00001124-0000-1000-8000-00805f9b34fb}";
const std::string_view BLUETOOTH_LE_HID = "{00001812-0000-1000-8000-00805f9b34fb}";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Exactly `digits` hex digits at the start of `text`.
bool read_hex(std::string_view text, std::size_t digits, unsigned& value) {
    if (text.size() < digits) return false;
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) return false;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return true;
}

// "VID_28DE&PID_1205&MI_02"
bool parse_usb(std::string_view id, RawInputId& found) {
    if (!starts_with_nocase(id, "VID_") || !read_hex(id.substr(4), 4, found.vendor)) return false;
    id.remove_prefix(8);
    return starts_with_nocase(id, "&PID_") && read_hex(id.substr(5), 4, found.product);
}

// "VID&" or "VID_", and the same of "PID".
bool is_id_key(std::string_view text, std::string_view key) {
    return starts_with_nocase(text, key) && text.size() > key.size() &&
           (text[key.size()] == '&' || text[key.size()] == '_');
}

// What follows the service: "_VID&0002054c_PID&09cc&Col01" (classic),
// "_Dev_VID&02045e_PID&0b13_REV&0509_..." (LE), or, for the pad interface of
// an Xbox pad on LE, "&Dev&VID_045E&PID_0B13&REV_0509&IG_00". The vendor
// number follows the source of its number (1 for Bluetooth's, 2 for USB's)
// and is its last four digits.
bool parse_bluetooth(std::string_view id, RawInputId& found) {
    std::size_t at = 0;
    while (at < id.size() && !is_id_key(id.substr(at), "VID")) ++at;
    if (at == id.size()) return false;
    id.remove_prefix(at + 4);
    std::size_t digits = 0;
    while (digits < id.size() && hex_digit(id[digits]) >= 0) ++digits;
    if (digits < 4 || digits > 8 || !read_hex(id.substr(digits - 4), 4, found.vendor)) {
        return false;
    }
    id.remove_prefix(digits);
    if (id.empty() || (id[0] != '_' && id[0] != '&')) return false;
    id.remove_prefix(1);
    return is_id_key(id, "PID") && read_hex(id.substr(4), 4, found.product);
}

bool is_controller(const RawInputDevice& device) {
    return device.type == RawInputDevice::HID && device.usage_page == GENERIC_DESKTOP &&
           (device.usage == JOYSTICK || device.usage == GAME_PAD ||
            device.usage == MULTI_AXIS_CONTROLLER);
}

}  // namespace

InputPeripherals RawInputDecoder::judge(const std::vector<RawInputDevice>& devices) {
    return InputDevicesReader::external(RawInputDecoder::devices(devices));
}

std::vector<InputDevice> RawInputDecoder::devices(const std::vector<RawInputDevice>& devices) {
    std::vector<InputDevice> listed;
    for (const RawInputDevice& device : devices) {
        const RawInputId id = parse_name(device.name);
        if (id.bus == RawInputId::Bus::OTHER) continue;
        InputDevice input;
        input.bus = id.bus == RawInputId::Bus::USB ? 0x03 : 0x05;
        input.vendor = static_cast<std::uint16_t>(id.vendor);
        input.product = static_cast<std::uint16_t>(id.product);
        input.virtual_device = id.vendor == VENDOR_WINE;
        input.keyboard = device.type == RawInputDevice::KEYBOARD;
        input.mouse = device.type == RawInputDevice::MOUSE;
        input.controller =
            is_controller(device) || InputDevicesReader::is_steam_controller(id.vendor, id.product);
        listed.push_back(input);
    }
    return listed;
}

RawInputId RawInputDecoder::parse_name(std::string_view name) {
    // "\\?\" on current systems, "\??\" on old ones.
    if (starts_with_nocase(name, "\\\\?\\") || starts_with_nocase(name, "\\??\\")) {
        name.remove_prefix(4);
    }
    RawInputId found;
    if (!starts_with_nocase(name, "HID#")) return found;
    name.remove_prefix(4);
    // The hardware part, up to the instance part.
    const std::string_view id = name.substr(0, name.find('#'));

    RawInputId parsed;
    if (parse_usb(id, parsed)) {
        parsed.bus = RawInputId::Bus::USB;
    } else if ((starts_with_nocase(id, BLUETOOTH_HID) ||
                starts_with_nocase(id, BLUETOOTH_LE_HID)) &&
               parse_bluetooth(id.substr(BLUETOOTH_HID.size()), parsed)) {
        parsed.bus = RawInputId::Bus::BLUETOOTH;
    } else {
        return found;
    }
    return parsed;
}

}  // namespace CorvaneLib
