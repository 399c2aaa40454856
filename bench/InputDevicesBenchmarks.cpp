#include "Fixtures.h"
#include "Measure.h"
#include "input/InputDevicesReader.h"

using CorvaneLib::InputDevicesReader;

namespace {

void add_input_devices_case(const std::string& name, const std::string& root) {
    const std::string path = root + "/proc/bus/input/devices";
    add_query_and_bare_read(
        name, [root] { benchmark::DoNotOptimize(InputDevicesReader::read(root)); }, {path});
    // The parse alone, on text already in memory: what the query adds.
    const std::string text = read_whole_file(path);
    add_benchmark(name + "/parse",
                  [text] { benchmark::DoNotOptimize(InputDevicesReader::parse(text)); });
}

}  // namespace

void register_input_devices_benchmarks(const Fixtures& fixtures) {
    add_input_devices_case("InputDevicesReader/real", "");
    add_input_devices_case("InputDevicesReader/steam-deck-docked", fixtures.input_devices_root());
}
