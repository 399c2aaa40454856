#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

// A broken invariant is a crash for the fuzzer: it saves the input that
// caused it. The replay driver reports it the same way.
inline void fuzz_require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The part of `text` before its first NUL byte: what an FString made from it
// holds as a C string.
inline std::string until_nul(const std::string& text) { return text.substr(0, text.find('\0')); }

// True when `actual` (an FString's text) holds exactly `expected` up to the
// first NUL of `expected`.
inline bool same_text(const char* actual, const std::string& expected) {
    return std::string(actual) == until_nul(expected);
}

inline std::string strip_leading_blanks(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : text.substr(start);
}

inline std::string strip_trailing_blanks(const std::string& text) {
    std::size_t end = text.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// std::stoi's verdict: the library's own integer parse must agree with it.
inline bool stoi_parses(const std::string& text, int& value) {
    try {
        value = std::stoi(text);
        return true;
    } catch (const std::logic_error&) {  // invalid_argument, out_of_range
        return false;
    }
}
