// Fuzzes the /proc/bus/input/devices parser. Besides not crashing, its answer
// must equal a plain reading of the same text that splits with std::string
// and keeps every bitmap word in a vector, and the reader's bitmap decoding
// must agree with that reading on every "B:" value.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "input/InputDevicesReader.h"
#include "input/KernelBitmap.h"

using CorvaneLib::InputDevicesReader;
using CorvaneLib::InputPeripherals;

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The words of a bitmap, word 0 first (the last one printed); false when a
// word is not 1 to 16 hex digits.
bool bitmap_words(const std::string& value, std::vector<std::uint64_t>& words) {
    words.clear();
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = value.find(' ', start);
        parts.push_back(value.substr(start, space == std::string::npos ? space : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part->empty() || part->size() > 16) return false;
        for (char c : *part) {
            if (!is_hex(c)) return false;
        }
        words.push_back(std::stoull(*part, nullptr, 16));
    }
    return true;
}

bool reference_bit(const std::string& value, unsigned bit) {
    std::vector<std::uint64_t> words;
    if (!bitmap_words(value, words)) return false;
    return bit / 64 < words.size() && (words[bit / 64] >> (bit % 64) & 1) != 0;
}

bool any_bit(const std::string& value, unsigned first, unsigned last) {
    std::vector<std::uint64_t> words;
    if (!bitmap_words(value, words)) return false;
    for (unsigned bit = first; bit <= last; ++bit) {
        if (bit / 64 < words.size() && (words[bit / 64] >> (bit % 64) & 1) != 0) return true;
    }
    return false;
}

struct Block {
    bool has_id = false;
    unsigned long bus = 0, vendor = 0, product = 0;
    std::string sysfs, ev, key, rel, abs, prop;
};

bool id_field(const std::string& text, unsigned long& value) {
    for (char c : text) {
        if (!is_hex(c)) return false;
    }
    value = std::stoul(text, nullptr, 16);
    return true;
}

// "Bus=XXXX Vendor=XXXX Product=XXXX", then the end or a blank.
bool read_id(const std::string& fields, Block& block) {
    const std::string layout = "Bus=0000 Vendor=0000 Product=0000";
    if (fields.size() < layout.size()) return false;
    if (fields.size() > layout.size() && fields[layout.size()] != ' ' &&
        fields[layout.size()] != '\t') {
        return false;
    }
    return fields.substr(0, 4) == "Bus=" && fields.substr(8, 8) == " Vendor=" &&
           fields.substr(20, 9) == " Product=" && id_field(fields.substr(4, 4), block.bus) &&
           id_field(fields.substr(16, 4), block.vendor) &&
           id_field(fields.substr(29, 4), block.product);
}

void judge(const Block& b, InputPeripherals& found) {
    if (!b.has_id || (b.bus != 3 && b.bus != 5)) return;
    // The Steam Deck's own controls and the handheld daemons' virtual pads.
    const bool valve = b.vendor == 0x28de;
    if (valve && (b.product == 0x1205 || b.product == 0x11ff || b.product == 0x12f0 ||
                  (b.product >= 0x12fa && b.product <= 0x12ff))) {
        return;
    }
    if (b.sysfs.rfind("/devices/virtual/input/", 0) == 0) return;
    std::vector<std::uint64_t> key;
    bool keys = reference_bit(b.ev, 1) && bitmap_words(b.key, key) && !key.empty();
    for (unsigned code = 1; keys && code <= 31; ++code) keys = (key[0] >> code & 1) != 0;
    if (keys) found.keyboard = true;
    if (reference_bit(b.ev, 2) && reference_bit(b.rel, 0) && reference_bit(b.rel, 1) &&
        any_bit(b.key, 0x110, 0x11f)) {
        found.mouse = true;
    }
    if (!reference_bit(b.prop, 6) &&
        (any_bit(b.key, 0x130, 0x13e) ||
         (any_bit(b.key, 0x120, 0x12f) && reference_bit(b.abs, 0) && reference_bit(b.abs, 1)))) {
        found.controller = true;
    }
    // The Steam Controllers, whatever their interfaces say.
    if (valve && (b.product == 0x1102 || b.product == 0x1106 || b.product == 0x1302 ||
                  b.product == 0x1303)) {
        found.controller = true;
    }
}

InputPeripherals reference(const std::string& text, std::vector<std::string>& bitmaps) {
    InputPeripherals found;
    Block block;
    bool in_block = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find_last_not_of(" \t\r") + 1);
        const bool id_line = line.rfind("I:", 0) == 0;
        if (line.empty() || id_line) {
            if (in_block) judge(block, found);
            block = Block();
            in_block = false;
            if (line.empty()) continue;
        }
        in_block = true;
        if (line.size() < 2 || line[1] != ':') continue;
        const std::string rest = strip_leading_blanks(line.substr(2));
        if (line[0] == 'I') {
            block.has_id = read_id(rest, block);
        } else if (line[0] == 'S' && rest.rfind("Sysfs=", 0) == 0) {
            block.sysfs = rest.substr(6);
        } else if (line[0] == 'B' && rest.find('=') != std::string::npos) {
            const std::string name = rest.substr(0, rest.find('='));
            const std::string value = rest.substr(rest.find('=') + 1);
            bitmaps.push_back(value);
            if (name == "EV") block.ev = value;
            if (name == "KEY") block.key = value;
            if (name == "REL") block.rel = value;
            if (name == "ABS") block.abs = value;
            if (name == "PROP") block.prop = value;
        }
    }
    if (in_block) judge(block, found);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = size ? std::string(reinterpret_cast<const char*>(data), size) : "";

    InputPeripherals found;
    try {
        found = InputDevicesReader::parse(text);
    } catch (...) {
        fuzz_require(false, "an exception escaped InputDevicesReader::parse");
    }

    std::vector<std::string> bitmaps;
    const InputPeripherals expected = reference(text, bitmaps);
    fuzz_require(found.keyboard == expected.keyboard, "keyboard");
    fuzz_require(found.mouse == expected.mouse, "mouse");
    fuzz_require(found.controller == expected.controller, "controller");

    // Word boundaries and the codes the rules use, and one past a value's end,
    // all within the 64 words kept here.
    const unsigned bits[] = {0, 1, 6, 31, 63, 64, 0x110, 0x11f, 0x120, 0x130, 0x13e, 0x13f, 4095};
    for (const std::string& value : bitmaps) {
        const auto decoded = CorvaneLib::KernelBitmap::decode<64>(value);
        for (unsigned bit : bits) {
            fuzz_require(decoded.test(bit) == reference_bit(value, bit), "bitmap decoding");
        }
    }
    return 0;
}
