// Fuzzes the battery's line rules on the first line of the input, read as a
// status file, a type file and a capacity file.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "battery/BatteryReader.h"

using CorvaneLib::BatteryReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = size ? std::string(reinterpret_cast<const char*>(data), size) : "";
    const std::string line = text.substr(0, text.find('\n'));

    fuzz_require(BatteryReader::is_on_ac(line) == (line == "Charging" || line == "AC"),
                 "is_on_ac accepts exactly \"Charging\" and \"AC\"");
    fuzz_require(
        BatteryReader::is_adapter_type(line) == (line == "Mains" || line.compare(0, 3, "USB") == 0),
        "is_adapter_type accepts exactly \"Mains\" and what starts with \"USB\"");

    const std::uint8_t untouched = 0xEE;
    std::uint8_t percent = untouched;
    bool parsed = false;
    try {
        parsed = BatteryReader::parse_capacity(line, percent);
    } catch (...) {
        fuzz_require(false, "an exception escaped BatteryReader::parse_capacity");
    }

    int value = 0;
    const bool expected = stoi_parses(line, value);
    fuzz_require(parsed == expected, "parse_capacity agrees with std::stoi");
    if (parsed) {
        const int clamped = value < 0 ? 0 : (value > 100 ? 100 : value);
        fuzz_require(percent == clamped, "battery_percent is the capacity clamped to 0..100");
        fuzz_require(percent <= 100, "battery_percent <= 100");
    } else {
        fuzz_require(percent == untouched, "a failed parse leaves battery_percent alone");
    }
    return 0;
}
