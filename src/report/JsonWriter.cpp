/*
 * Builds JSON text in text_, one call per key, value or bracket. Each value first passes through
 * before_value(), which uses the stack levels_ and the flag after_key_ to decide on a comma, a
 * space or a new line. Strings are copied in plain runs, and the remaining bytes are checked as
 * UTF-8 by sequence_length(). The static helpers need no writer: they measure strings, test for
 * text, and turn bytes into reversible names or base64.
 */
#include "report/JsonWriter.h"

#include <cstdio>

namespace CorvaneLib {

namespace {

const char* const REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD, 3 bytes

// Continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3 gives
// 0xC0.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The escape of a byte that JSON does not allow raw in a string, or null.
// DEL is escaped too, to keep the text printable.
const char* short_escape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
    }
    return nullptr;
}

// Asked after short_escape(), so it serves the control bytes without a short form, such as 0x0B,
// and DEL.
bool needs_unicode_escape(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Which bytes stand in a JSON string as they are: printable ASCII other
// than the quote and the backslash.
struct PlainBytes {
    // One entry for each value of an unsigned char. Bytes from 0x80 up stay false, which sends
    // them to the UTF-8 check.
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainBytes PLAIN;

// How many bytes at the start of `text` stand in a JSON string as they are.
// A file's text is mostly such runs, taken whole rather than a character at
// a time.
std::size_t plain_prefix(std::string_view text) {
    // Stays 0 when the first byte needs handling. The cast in the loop keeps bytes from 0x80 up
    // from becoming negative indexes where char is signed.
    std::size_t i = 0;
    while (i < text.size() && PLAIN.plain[static_cast<unsigned char>(text[i])]) ++i;
    return i;
}

}  // namespace

// Gives the length of the valid UTF-8 sequence at the start, or 0 for empty, malformed or cut-off
// input. Callers with bytes left must treat 0 as one bad byte and step over it, or their loops
// would not end.
std::size_t JsonWriter::sequence_length(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // The second byte's range depends on the lead: no overlong forms, no
    // surrogates (U+D800..U+DFFF), nothing past U+10FFFF.
    std::size_t length = 0;
    // The usual continuation range, narrowed below for four leads. E0 9F 80 fails because 9F is
    // under A0 (overlong), and ED A0 80 fails because A0 is over 9F (a surrogate).
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Lands here for stray continuation bytes, for C0 and C1, which could only start overlong
        // forms, and for F5 and up.
        return 0;
    }
    // The size is tested first, as byte(1) would otherwise read past the end. The range covers the
    // second byte, so the loop starts at the third.
    if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(byte(i))) return 0;
    }
    return length;
}

bool JsonWriter::is_text(std::string_view bytes) {
    while (!bytes.empty()) {
        // ASCII other than NUL is text, a run at a time.
        std::size_t ascii = 0;
        while (ascii < bytes.size() && bytes[ascii] != '\0' &&
               static_cast<unsigned char>(bytes[ascii]) < 0x80) {
            ++ascii;
        }
        bytes.remove_prefix(ascii);
        if (bytes.empty()) break;
        const std::size_t length = sequence_length(bytes);
        // NUL needs its own test because sequence_length() accepts it as a valid single byte.
        if (length == 0 || bytes[0] == '\0') return false;
        bytes.remove_prefix(length);
    }
    return true;
}

// Counts what string() would write, quotes included, without writing it. The branches must match
// those of string(): the two characters "a" and newline give 2 + 1 + 2 = 5.
std::size_t JsonWriter::string_size(std::string_view text) {
    std::size_t size = 2;  // the quotes
    while (!text.empty()) {
        const std::size_t plain = plain_prefix(text);
        if (plain > 0) {
            size += plain;
            text.remove_prefix(plain);
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[0]);
        std::size_t length = sequence_length(text);
        if (length == 0) {
            size += 3;  // U+FFFD for this byte
            length = 1;
        } else if (const char* escape = short_escape(c)) {
            size += std::char_traits<char>::length(escape);
        } else if (needs_unicode_escape(c)) {
            size += 6;  // \u00XX
        } else {
            size += length;
        }
        text.remove_prefix(length);
    }
    return size;
}

// Makes any bytes valid UTF-8 in a way unescape_name() can undo: a bad byte FF becomes \xFF. A
// real backslash is doubled so that a name already containing the text \xFF is not mistaken for an
// escape. Valid control characters pass unchanged.
std::string JsonWriter::escape_name(std::string_view bytes) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const unsigned char c = static_cast<unsigned char>(bytes[0]);
        std::size_t length = sequence_length(bytes);
        if (length == 0) {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
            length = 1;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out.append(bytes.data(), length);
        }
        bytes.remove_prefix(length);
    }
    return out;
}

std::string JsonWriter::unescape_name(std::string_view text) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Takes both backslashes at once, so that the second cannot start an escape: \\x41 gives
        // the four characters \x41, not a backslash and "A".
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
                   digit(text[i + 2]) >= 0 && digit(text[i + 3]) >= 0) {
            out += static_cast<char>(digit(text[i + 2]) << 4 | digit(text[i + 3]));
            i += 3;
        } else {
            // A backslash that starts no complete escape is kept as it is.
            out += text[i];
        }
    }
    return out;
}

std::string JsonWriter::base64(std::string_view bytes) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of four digits: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(bytes[n]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned value = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += DIGITS[value >> 18 & 63];
        out += DIGITS[value >> 12 & 63];
        out += DIGITS[value >> 6 & 63];
        out += DIGITS[value & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        // The missing bytes count as zero bits and "=" fills the group: the single byte 0x4D gives
        // the digits 19 and 16, so "TQ==".
        const unsigned value = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
        out += DIGITS[value >> 18 & 63];
        out += DIGITS[value >> 12 & 63];
        out += left == 2 ? DIGITS[value >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

void JsonWriter::new_line(std::size_t depth) {
    text_ += '\n';
    text_.append(depth * 2, ' ');
}

void JsonWriter::before_value() {
    // The value belongs to a key whose separator key() has already written, so nothing is added
    // here.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) text_ += ',';
    if (level.compact) {
        if (!level.empty) text_ += ' ';
    } else {
        // The open container counts in the depth, so values in the outermost one are indented by
        // two spaces.
        new_line(levels_.size());
    }
    level.empty = false;
}

void JsonWriter::begin(char bracket, bool compact) {
    // Must come before the push: the separator belongs to the enclosing container, not to the one
    // being opened.
    before_value();
    text_ += bracket;
    // Inside a compact container everything stays on its line.
    const bool inside_compact = !levels_.empty() && levels_.back().compact;
    levels_.push_back(Level{compact || inside_compact, true});
}

void JsonWriter::end(char bracket) {
    // With nothing open the call writes nothing. The bracket is not checked against the one that
    // opened the level.
    if (levels_.empty()) return;
    const Level level = levels_.back();
    levels_.pop_back();
    // After the pop the depth is the container's own, which lines the bracket up with its opening
    // line. An empty container closes at once, as {} or [].
    if (!level.compact && !level.empty) new_line(levels_.size());
    text_ += bracket;
}

void JsonWriter::begin_object(bool compact) { begin('{', compact); }
void JsonWriter::end_object() { end('}'); }
void JsonWriter::begin_array(bool compact) { begin('[', compact); }
void JsonWriter::end_array() { end(']'); }

void JsonWriter::key(std::string_view name) {
    // Writes the comma and line for the whole pair. The flag then makes the before_value() inside
    // string() return early and clear it, hence the second setting for the value that follows.
    before_value();
    after_key_ = true;  // the name itself is no new value
    string(name);
    text_ += ": ";
    after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
    before_value();
    // Exact for plain text with its two quotes; escapes may still make the text grow.
    text_.reserve(text_.size() + text.size() + 2);
    text_ += '"';
    while (!text.empty()) {
        const std::size_t plain = plain_prefix(text);
        if (plain > 0) {
            text_.append(text.data(), plain);
            text.remove_prefix(plain);
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[0]);
        std::size_t length = sequence_length(text);
        // Each bad byte gets its own replacement character, the 3 bytes string_size() counts for
        // it.
        if (length == 0) {
            text_ += REPLACEMENT;
            length = 1;
        } else if (const char* escape = short_escape(c)) {
            text_ += escape;
        } else if (needs_unicode_escape(c)) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            text_ += code;
        } else {
            text_.append(text.data(), length);
        }
        text.remove_prefix(length);
    }
    text_ += '"';
}

void JsonWriter::integer(std::int64_t value) {
    before_value();
    text_ += std::to_string(value);
}

void JsonWriter::boolean(bool value) {
    before_value();
    text_ += value ? "true" : "false";
}

void JsonWriter::null() {
    before_value();
    text_ += "null";
}

}  // namespace CorvaneLib
