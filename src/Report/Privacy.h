#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CorvaneLib {

// What a machine report and a dump leave out so that they can be attached to
// a public bug report: device serial numbers and hardware (Bluetooth, MAC)
// addresses. None of it decides an answer of the library.
class Privacy {
public:
    // The text of "/proc/bus/input/devices" with the value of every
    // "U: Uniq=" line removed (a serial number or a Bluetooth address), and
    // that of every "P: Phys=" line that holds a hardware address (a
    // Bluetooth device's is its adapter's address). The lines themselves stay.
    static std::string redact_input_devices(std::string_view text);

    // True when `text` holds six pairs of hex digits joined by ':'
    // ("dc:0c:2d:9f:13:a7"), in either case.
    static bool holds_hardware_address(std::string_view text);

    // Where the first hardware address in `text` starts, or npos.
    static std::size_t find_hardware_address(std::string_view text);

    // Length of a hardware address: "xx:xx:xx:xx:xx:xx".
    static constexpr std::size_t ADDRESS_SIZE = 17;
};

// Stand-ins for the hardware addresses in names (a game pad's battery is
// "/sys/class/power_supply/ps-controller-battery-dc:0c:2d:9f:13:a7"): each
// address becomes "XX:XX:XX:XX:<n>", numbered in the order first met, the
// same address always the same stand-in. Names given in sorted order keep it.
class AddressStandIns {
public:
    std::string replace(std::string_view name);

private:
    std::vector<std::string> seen_;  // addresses in lower case, in the order met
};

}  // namespace CorvaneLib
