#include "Terminal.h"

#include <cstdio>

#include "report/JsonWriter.h"

namespace {

// The code point of a two-byte sequence U+0080..U+009F (C2 80..C2 9F), or -1.
int c1_control(std::string_view text) {
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xC2) {
        const unsigned char second = static_cast<unsigned char>(text[1]);
        if (second >= 0x80 && second <= 0x9F) return second;
    }
    return -1;
}

void append_escape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        const std::size_t length = CorvaneLib::JsonWriter::sequence_length(text);
        if (length == 0 || (c < 0x20 && c != '\n') || c == 0x7F) {
            append_escape(out, "\\x%02x", c);
            text.remove_prefix(1);
        } else if (const int control = c1_control(text); control >= 0) {
            append_escape(out, "\\u%04x", static_cast<unsigned>(control));
            text.remove_prefix(2);
        } else {
            out.append(text.data(), length);
            text.remove_prefix(length);
        }
    }
    return out;
}

std::string printable_json(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    while (!json.empty()) {
        if (json[0] == 0x7F) {
            out += "\\u007f";
            json.remove_prefix(1);
        } else if (const int control = c1_control(json); control >= 0) {
            append_escape(out, "\\u%04x", static_cast<unsigned>(control));
            json.remove_prefix(2);
        } else {
            out += json[0];
            json.remove_prefix(1);
        }
    }
    return out;
}
