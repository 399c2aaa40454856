#include "input/InputDevicesReader.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "system/FileReader.h"
#include "hardware/HandheldTable.h"
#include "input/KernelBitmap.h"
#include "TextRules.h"

namespace CorvaneLib {

const char* const InputDevicesReader::PATH = "/proc/bus/input/devices";

namespace {
const char* const INPUT_FILES[] = {InputDevicesReader::PATH};
}  // namespace

const ReadFiles InputDevicesReader::FILES = {INPUT_FILES, 1, nullptr, nullptr, 0, nullptr};

using namespace KernelBitmap;
using namespace TextRules;

namespace {

// Bus types of <linux/input.h> that reach a port a person plugs into.
const unsigned BUS_USB = 0x03;
const unsigned BUS_BLUETOOTH = 0x05;

const unsigned VENDOR_VALVE = 0x28de;
// The pads Steam Input makes ("Microsoft X-Box 360 pad N").
const unsigned PRODUCT_STEAM_VIRTUAL_PAD = 0x11ff;
// The pads InputPlumber makes (its src/drivers/steam_deck/mod.rs): a generic
// one, and one per handheld it emulates.
const unsigned PRODUCT_INPUTPLUMBER_PAD = 0x12f0;
const unsigned PRODUCT_INPUTPLUMBER_FIRST = 0x12fa, PRODUCT_INPUTPLUMBER_LAST = 0x12ff;

// The Steam Controllers themselves, without their receivers: the kernel's
// drivers/hid/hid-ids.h (1102, 1302 and 1303 of 1102-1305), SDL's
// src/joystick/controller_list.h (1106 on Bluetooth).
const unsigned STEAM_CONTROLLERS[] = {0x1102, 0x1106, 0x1302, 0x1303};

// Devices made by software (uinput). Bluetooth LE devices sit under
// /devices/virtual/misc/uhid/ and are real.
const std::string_view VIRTUAL_INPUT = "/devices/virtual/input/";

// Codes of <linux/input-event-codes.h> that the rules look at.
const unsigned EV_KEY = 1, EV_REL = 2;
const unsigned REL_X = 0, REL_Y = 1;
const unsigned ABS_X = 0, ABS_Y = 1;
const unsigned INPUT_PROP_ACCELEROMETER = 6;
const unsigned BTN_MOUSE = 0x110, BTN_MOUSE_LAST = 0x11f;
const unsigned BTN_JOYSTICK = 0x120, BTN_JOYSTICK_LAST = 0x12f;
const unsigned BTN_GAMEPAD = 0x130, BTN_GAMEPAD_LAST = 0x13e;
// KEY_ESC (1) to KEY_S (31): the first row of keys to the home row's S.
const std::uint64_t KEYBOARD_KEYS = 0xfffffffeu;

// With a literal prefix, a few compares in place of a call to memcmp.
inline bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// What one block says, as views into the file's text. A missing line leaves
// its field empty.
struct Device {
    std::string_view sysfs;
    std::string_view ev, key, rel, abs, prop;
};

// Four hex digits, either case: a 16-bit id as the kernel prints it ("%04x").
bool parse_id_field(const char* digits, unsigned& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_digit(digits[i]);
        if (digit < 0) return false;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return true;
}

// "Bus=0003 Vendor=046d Product=c52b Version=0111": the kernel's layout, read
// at its fixed places; any other layout is no id at all. True when the line
// has that layout and names a device on USB or Bluetooth, the only buses a
// person plugs into. The bus is read first: most devices are the machine's
// own.
bool parse_external_bus_id(std::string_view fields, InputDevice& device) {
    const std::size_t length = std::string_view("Bus=0003 Vendor=046d Product=c52b").size();
    if (fields.size() < length || (fields.size() > length && !is_blank(fields[length]))) {
        return false;
    }
    unsigned bus = 0;
    if (fields.compare(0, 4, "Bus=") != 0 || !parse_id_field(fields.data() + 4, bus)) return false;
    if (bus != BUS_USB && bus != BUS_BLUETOOTH) return false;
    unsigned vendor = 0;
    unsigned product = 0;
    if (fields.compare(8, 8, " Vendor=") != 0 || fields.compare(20, 9, " Product=") != 0 ||
        !parse_id_field(fields.data() + 16, vendor) ||
        !parse_id_field(fields.data() + 29, product)) {
        return false;
    }
    device.bus = static_cast<std::uint16_t>(bus);
    device.vendor = static_cast<std::uint16_t>(vendor);
    device.product = static_cast<std::uint16_t>(product);
    return true;
}

// Without trailing blanks and carriage return, so that CRLF files read alike.
std::string_view trim_end(std::string_view line) {
    std::size_t end = line.size();
    while (end > 0 && (is_blank(line[end - 1]) || line[end - 1] == '\r')) --end;
    return line.substr(0, end);
}

// "B: EV=120013": the bitmap's name and value. The name is all before the
// first '=', so a prefix of name and '=' tells it.
void keep_bitmap(std::string_view rest, Device& device) {
    if (starts_with(rest, "EV=")) {
        device.ev = rest.substr(3);
    } else if (starts_with(rest, "KEY=")) {
        device.key = rest.substr(4);
    } else if (starts_with(rest, "REL=")) {
        device.rel = rest.substr(4);
    } else if (starts_with(rest, "ABS=")) {
        device.abs = rest.substr(4);
    } else if (starts_with(rest, "PROP=")) {
        device.prop = rest.substr(5);
    }
}

// "I: Bus=0003 Vendor=046d Product=c52b Version=0111" begins a block.
bool is_id_line(std::string_view line) {
    return line.size() >= 2 && line[0] == 'I' && line[1] == ':';
}

// True when the line that starts at `start` ends a block: it is blank (blanks
// and a carriage return at most) or the next block's "I:" line.
bool ends_block(std::string_view text, std::size_t start) {
    if (start + 1 < text.size() && text[start] == 'I' && text[start + 1] == ':') return true;
    for (std::size_t i = start; i < text.size() && text[i] != '\n'; ++i) {
        if (!is_blank(text[i]) && text[i] != '\r') return false;
    }
    return true;
}

#if defined(__SSE2__)
// One bit for each of the sixteen bytes at `data` that is a line break which
// may end a block: one followed by 'I' or by a byte not above ' ' (a blank,
// a carriage return, a line break; bytes above 0x7f come along, being
// negative as signed bytes). A line that starts otherwise cannot end it.
int line_breaks_that_may_end(const char* data) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 1));
    const __m128i cannot_end = _mm_andnot_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('I')),
                                                _mm_cmpgt_epi8(next, _mm_set1_epi8(' ')));
    return _mm_movemask_epi8(
        _mm_andnot_si128(cannot_end, _mm_cmpeq_epi8(here, _mm_set1_epi8('\n'))));
}
#endif

#if defined(__SSE2__)
// The first line that ends a block among those after the line breaks marked
// in `candidates`, bit n for the byte at `offset` + n; 0 for none.
std::size_t first_block_end(std::string_view text, std::size_t offset, std::uint64_t candidates) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t start =
            offset + static_cast<std::size_t>(__builtin_ctzll(candidates)) + 1;
        if (ends_block(text, start)) return start;
    }
    return 0;
}
#endif

// The offset of the first line that ends a block among the lines after the
// first line break of `text`, or the text's size. `text` may start inside a
// line: that line is never looked at.
std::size_t find_later_block_end(std::string_view text) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixty-four bytes at a time, each beside the byte after it, with no
    // branch until a chunk holds a line break that may end the block; the
    // rest sixteen at a time.
    for (; i + 65 <= size; i += 64) {
        std::uint64_t candidates = 0;
        for (std::size_t part = 0; part < 4; ++part) {
            const auto bits = static_cast<unsigned>(line_breaks_that_may_end(data + i + 16 * part));
            candidates |= static_cast<std::uint64_t>(bits) << (16 * part);
        }
        if (candidates != 0) {
            const std::size_t end = first_block_end(text, i, candidates);
            if (end != 0) return end;
        }
    }
    for (; i + 17 <= size; i += 16) {
        const auto candidates = static_cast<unsigned>(line_breaks_that_may_end(data + i));
        if (candidates != 0) {
            const std::size_t end = first_block_end(text, i, candidates);
            if (end != 0) return end;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == '\n' && ends_block(text, i + 1)) return i + 1;
    }
    return size;
}

// The offset of the first line of `text` (which starts at a line) that ends
// a block, or the text's size.
std::size_t find_block_end(std::string_view text) {
    if (text.empty() || ends_block(text, 0)) return 0;
    return find_later_block_end(text);
}

// True when `text` starts with an "I:" line whose bus, read at the kernel's
// fixed place, is neither USB nor Bluetooth: a block that cannot count
// whatever its other fields say, told before the line's end is looked for.
bool has_internal_bus(std::string_view text) {
    const std::string_view prefix = "I: Bus=";
    unsigned bus = 0;
    return text.size() >= prefix.size() + 4 && starts_with(text, prefix) &&
           parse_id_field(text.data() + prefix.size(), bus) && bus != BUS_USB &&
           bus != BUS_BLUETOOTH;
}

// By the platform's own rules, neither the Steam Deck's own controls (on
// any machine) nor the handheld daemons' virtual pads ever count.
bool could_count(const InputDevice& device) {
    return !InputDevicesReader::is_steam_deck_controls(device.vendor, device.product) &&
           !InputDevicesReader::is_virtual_pad(device.vendor, device.product);
}

}  // namespace

InputPeripherals InputDevicesReader::read(const std::string& root) {
    FileReader& file = FileReader::for_this_thread();
    // A file that cannot be read leaves an empty text, which has no device.
    file.read_under(root, PATH);
    const InputPeripherals found = parse(file.text());
    file.trim();
    return found;
}

namespace {

// The one reading of the file. Each device on USB or Bluetooth, in the
// file's order, is put in `devices` when that is not null. With `found`, the
// kinds of the external ones by the platform's own rules are added to it,
// the blocks of devices that never count passed over at their "I:" line,
// and the reading ends once every kind is found.
void walk(std::string_view text, std::vector<InputDevice>* devices, InputPeripherals* found) {
    std::string_view line;
    while (!text.empty()) {
        if (text[0] == '\n') {  // the empty line between two blocks
            text.remove_prefix(1);
            continue;
        }
        // Most blocks are the machine's own devices: their lines are passed
        // over in one search.
        if (has_internal_bus(text)) {
            text.remove_prefix(find_later_block_end(text));
            continue;
        }
        next_line(text, line);
        line = trim_end(line);
        if (line.empty()) continue;
        // This line begins a block. Only its first line can be an "I:" line:
        // another one begins the next block.
        InputDevice device;
        if (!is_id_line(line) ||
            !parse_external_bus_id(strip_leading_blanks(line.substr(2)), device) ||
            (devices == nullptr && !could_count(device))) {
            text.remove_prefix(find_block_end(text));
            continue;
        }
        Device bitmaps;
        for (;;) {
            // Only "S:" and "B:" lines are read. A blank line or the next
            // "I:" line ends the block, and is left for the next round.
            std::string_view after = text;
            if (!next_line(after, line)) break;
            if (line.size() < 2 || line[1] != ':') {
                if (trim_end(line).empty()) break;
                text = after;
                continue;
            }
            if (line[0] == 'I') break;
            text = after;
            if (line[0] != 'S' && line[0] != 'B') continue;
            const std::string_view rest = strip_leading_blanks(trim_end(line).substr(2));
            if (line[0] == 'S') {  // "S: Sysfs=/devices/pci0000:00/.../input/input7"
                if (starts_with(rest, "Sysfs=")) bitmaps.sysfs = rest.substr(6);
            } else if (line[0] == 'B') {  // "B: KEY=7cdb000000000000 0 0 0 0"
                keep_bitmap(rest, bitmaps);
            }
        }
        const InputPeripherals kinds = InputDevicesReader::kinds(
            bitmaps.ev, bitmaps.key, bitmaps.rel, bitmaps.abs, bitmaps.prop);
        device.keyboard = kinds.keyboard;
        device.mouse = kinds.mouse;
        device.controller =
            kinds.controller || InputDevicesReader::is_steam_controller(device.vendor, device.product);
        device.virtual_device =
            bitmaps.sysfs.compare(0, VIRTUAL_INPUT.size(), VIRTUAL_INPUT) == 0;
        if (devices != nullptr) {
            device.parent = InputDevicesReader::parent_of(bitmaps.sysfs);
            devices->push_back(device);
        }
        if (found != nullptr && could_count(device) && !device.virtual_device) {
            found->keyboard |= device.keyboard;
            found->mouse |= device.mouse;
            found->controller |= device.controller;
            if (found->keyboard && found->mouse && found->controller) return;
        }
    }
}

}  // namespace

InputPeripherals InputDevicesReader::parse(std::string_view text) {
    InputPeripherals found;
    walk(text, nullptr, &found);
    return found;
}

InputPeripherals InputDevicesReader::external(const std::vector<InputDevice>& devices) {
    InputPeripherals found;
    for (const InputDevice& device : devices) {
        if (device.virtual_device || !could_count(device)) continue;
        found.keyboard |= device.keyboard;
        found.mouse |= device.mouse;
        found.controller |= device.controller;
    }
    return found;
}

void InputDevicesReader::parse_devices(std::string_view text, std::vector<InputDevice>& devices) {
    devices.clear();
    walk(text, &devices, nullptr);
}

// udev's input_id rules (ID_INPUT_KEYBOARD, ID_INPUT_MOUSE, ID_INPUT_JOYSTICK),
// reduced to the tests that tell these three kinds apart.
InputPeripherals InputDevicesReader::kinds(std::string_view ev_bitmap, std::string_view key_bitmap,
                                           std::string_view rel_bitmap, std::string_view abs_bitmap,
                                           std::string_view prop_bitmap) {
    InputPeripherals found;
    const Bits<1> ev = decode<1>(ev_bitmap);
    const Bits<1> rel = decode<1>(rel_bitmap);
    const Bits<1> abs = decode<1>(abs_bitmap);
    const Bits<1> prop = decode<1>(prop_bitmap);
    const Bits<BTN_GAMEPAD_LAST / WORD_BITS + 1> key =
        decode<BTN_GAMEPAD_LAST / WORD_BITS + 1>(key_bitmap);

    if (ev.test(EV_KEY) && (key.words[0] & KEYBOARD_KEYS) == KEYBOARD_KEYS) {
        found.keyboard = true;
    }
    if (ev.test(EV_REL) && rel.test(REL_X) && rel.test(REL_Y) &&
        key.any(BTN_MOUSE, BTN_MOUSE_LAST)) {
        found.mouse = true;
    }
    if (!prop.test(INPUT_PROP_ACCELEROMETER) &&
        (key.any(BTN_GAMEPAD, BTN_GAMEPAD_LAST) ||
         (key.any(BTN_JOYSTICK, BTN_JOYSTICK_LAST) && abs.test(ABS_X) && abs.test(ABS_Y)))) {
        found.controller = true;
    }
    return found;
}

namespace {

// The path without its last component ("/a/b/c" gives "/a/b").
std::string_view without_last(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view last_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "0003:054C:0CE6.0004": a HID device, bus, vendor, product and a number.
bool is_hid_device(std::string_view name) {
    if (name.size() < 19 || name[4] != ':' || name[9] != ':' || name[14] != '.') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13}) {
        if (hex_digit(name[i]) < 0) return false;
    }
    return true;
}

// "3-2:1.0", "1-10.4:1.2": a USB interface (port path, configuration and
// interface), where a Bluetooth connection ("hci0:256") has no dot after
// the colon.
bool is_usb_interface(std::string_view name) {
    const std::size_t colon = name.find(':');
    return !name.empty() && name[0] >= '0' && name[0] <= '9' && name.find('-') < colon &&
           colon != std::string_view::npos && name.find('.', colon) != std::string_view::npos;
}

}  // namespace

std::uint64_t InputDevicesReader::parent_of(std::string_view sysfs) {
    if (sysfs.empty()) return 0;
    std::string_view path = sysfs;
    // "/devices/.../3-2:1.0/0003:054C:0CE6.0004/input/input25"
    if (last_of(path).compare(0, 5, "input") == 0) path = without_last(path);
    if (last_of(path) == "input") path = without_last(path);
    if (is_hid_device(last_of(path))) path = without_last(path);
    if (is_usb_interface(last_of(path))) path = without_last(path);
    // FNV-1a: paths of different devices differ, and a hash keeps the
    // record of the file's text.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash == 0 ? 1 : hash;
}

bool InputDevicesReader::is_steam_deck_controls(unsigned vendor, unsigned product) {
    static const HandheldModel* const deck = HandheldTable::steam_deck(ESteamDeck::UNKNOWN);
    return deck != nullptr && vendor <= 0xffff && product <= 0xffff &&
           HandheldTable::is_built_in(*deck, static_cast<std::uint16_t>(vendor),
                                      static_cast<std::uint16_t>(product));
}

bool InputDevicesReader::is_virtual_pad(unsigned vendor, unsigned product) {
    return vendor == VENDOR_VALVE &&
           (product == PRODUCT_STEAM_VIRTUAL_PAD || product == PRODUCT_INPUTPLUMBER_PAD ||
            (product >= PRODUCT_INPUTPLUMBER_FIRST && product <= PRODUCT_INPUTPLUMBER_LAST));
}

bool InputDevicesReader::is_steam_controller(unsigned vendor, unsigned product) {
    if (vendor != VENDOR_VALVE) return false;
    for (const unsigned id : STEAM_CONTROLLERS) {
        if (id == product) return true;
    }
    return false;
}

}  // namespace CorvaneLib
