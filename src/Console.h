#pragma once

#include <string_view>

namespace CorvaneLib {

// Where every line the library prints goes. The text is written as bytes to
// the file descriptor of standard output or standard error, after flushing
// whatever the host has buffered there, so the host's own output keeps its
// order and its streams keep the orientation (narrow or wide) the host gave
// them. Never throws; errno is left as it was.
class Console {
public:
    static void out(std::string_view text);
    static void err(std::string_view text);
};

}  // namespace CorvaneLib
