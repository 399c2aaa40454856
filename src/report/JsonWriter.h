#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneLib {

// Writes one JSON text into a string: objects, arrays, strings, integers,
// booleans and null, members indented by two spaces, or on one line inside a
// compact container. Whatever bytes it is given, the text is valid JSON:
// strings are UTF-8, and a byte that does not start a valid UTF-8 sequence
// is written as U+FFFD. The caller pairs begin and end, and gives each key
// one value; the writer does not check.
class JsonWriter {
public:
    void begin_object(bool compact = false);
    void end_object();
    void begin_array(bool compact = false);
    void end_array();

    // The name of the next member of the current object.
    void key(std::string_view name);

    void string(std::string_view text);
    void integer(std::int64_t value);
    void boolean(bool value);
    void null();

    const std::string& text() const { return text_; }

    // The bytes a string() of `text` adds, quotes included.
    static std::size_t string_size(std::string_view text);

    // True when `bytes` are valid UTF-8 without a NUL byte: such a file's
    // bytes are its text, and string() keeps them exactly.
    static bool is_text(std::string_view bytes);

    // Standard base64 (RFC 4648) with padding.
    static std::string base64(std::string_view bytes);

    // A name or path as a report writes it, reversibly: valid UTF-8 as it
    // is, but each byte that starts no valid UTF-8 sequence as "\xHH" and a
    // backslash as "\\", so that two names never read alike (string()
    // would make "x\xfe" and "x\xff" both "x" U+FFFD).
    static std::string escape_name(std::string_view bytes);

    // The bytes escape_name() wrote `text` from; a backslash before anything
    // else stays, so that a name of an older report, written as it was,
    // reads the same.
    static std::string unescape_name(std::string_view text);

    // The length of the valid UTF-8 sequence that starts `bytes`, or 0.
    static std::size_t sequence_length(std::string_view bytes);

private:
    struct Level {
        bool compact;
        bool empty;
    };

    void before_value();
    void begin(char bracket, bool compact);
    void end(char bracket);
    void new_line(std::size_t depth);

    std::string text_;
    std::vector<Level> levels_;
    bool after_key_ = false;
};

}  // namespace CorvaneLib
