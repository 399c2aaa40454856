#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Small text rules shared by the system-file parsers. They work on views of
// one read buffer, so a parse copies nothing until it keeps a value.
namespace CorvaneLib::TextRules {

// Takes the next line from `rest` (without its '\n') into `line`. As with
// std::getline, a final line without '\n' still counts, and an empty rest
// has no line left.
inline bool next_line(std::string_view& rest, std::string_view& line) {
    if (rest.empty()) return false;
    const void* newline = std::memchr(rest.data(), '\n', rest.size());
    if (newline == nullptr) {
        line = rest;
        rest = std::string_view();
        return true;
    }
    std::size_t length = static_cast<const char*>(newline) - rest.data();
    line = rest.substr(0, length);
    rest.remove_prefix(length + 1);
    return true;
}

// The text before the first line break, or all of it.
inline std::string_view first_line(std::string_view text) {
    std::string_view line;
    next_line(text, line);
    return line;
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// White space of the C locale, as std::isspace and stream word extraction see it.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline std::string_view strip_leading_blanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && is_blank(text[start])) ++start;
    return text.substr(start);
}

inline std::string_view strip_trailing_blanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && is_blank(text[end - 1])) --end;
    return text.substr(0, end);
}

// The part before the first NUL byte: what an FString made of `text` compares as.
inline std::string_view until_nul(std::string_view text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    if (nul == nullptr) return text;
    return text.substr(0, static_cast<const char*>(nul) - text.data());
}

enum class IntParse { OK, INVALID_ARGUMENT, OUT_OF_RANGE };

// Base-10 parse with std::stoi's rules: leading white space skipped, an
// optional sign, then digits up to the first non-digit. Without digits the
// result is INVALID_ARGUMENT; outside the 32-bit signed range, OUT_OF_RANGE.
inline IntParse parse_int(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t first_digit = i;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    bool too_large = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (!too_large) {
            magnitude = magnitude * 10 + (text[i] - '0');
            if (magnitude > limit) too_large = true;
        }
    }
    if (i == first_digit) return IntParse::INVALID_ARGUMENT;
    if (too_large) return IntParse::OUT_OF_RANGE;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return IntParse::OK;
}

// The line printed on standard error for a failed parse, worded as std::stoi's
// invalid_argument and out_of_range errors are reported.
inline const char* parse_error_text(IntParse result) {
    return result == IntParse::OUT_OF_RANGE ? "Out of Range error: stoi\n"
                                            : "Invalid argument: stoi\n";
}

}  // namespace CorvaneLib::TextRules
