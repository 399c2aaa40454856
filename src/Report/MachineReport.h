#pragma once

#include <cstddef>
#include <string>

namespace CorvaneLib {

class IPlatformUtilities;

// The machine report (get_machine_report): one JSON text, format 1, with
// every answer the library gives on this machine, the console texts those
// answers produced, and the files it read to give them.
class MachineReport {
public:
    // The report never holds more bytes than this.
    static constexpr std::size_t MOST_BYTES = 1024 * 1024;

    // Asks every query of `platform` (the initialised platform object), with
    // their console texts kept out of the console, then reads the files.
    // Throws nothing but std::bad_alloc.
    static std::string build(IPlatformUtilities& platform);
};

}  // namespace CorvaneLib
