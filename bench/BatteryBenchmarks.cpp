#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Fixtures.h"
#include "Measure.h"
#include "battery/BatteryReader.h"
#include "PowerSupplyOverlay.h"

#ifdef CORVANE_BENCH_WITH_SDL
#include <SDL2/SDL.h>
#endif

using CorvaneLib::BatteryReader;

namespace {

bool is_file(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Measures `call` while `directory` is shown at /sys/class/power_supply.
void add_overlaid(const std::string& name, const std::string& directory,
                  std::function<void()> call) {
    benchmark::RegisterBenchmark(name.c_str(), [directory, call](benchmark::State& state) {
        PowerSupplyOverlay overlay(directory);
        if (!overlay.mounted()) {
            state.SkipWithError("bind mount over /sys/class/power_supply failed");
            return;
        }
        measure(state, call);
    });
}

void read_battery_here() { benchmark::DoNotOptimize(BatteryReader::read("")); }

#ifdef CORVANE_BENCH_WITH_SDL
void sdl_power_info() {
    int seconds = 0;
    int percent = 0;
    benchmark::DoNotOptimize(SDL_GetPowerInfo(&seconds, &percent));
}

// What SDL and our reader say about the directory now at /sys/class/power_supply.
void print_answers(const std::string& label) {
    int seconds = 0;
    int percent = 0;
    const SDL_PowerState state = SDL_GetPowerInfo(&seconds, &percent);
    const auto battery = BatteryReader::read("");
    std::fprintf(
        stderr, "  %-8s SDL: state %d, percent %d | reader: has_battery %d, on AC %d, percent %d\n",
        label.c_str(), static_cast<int>(state), percent, battery->has_battery,
        battery->is_connected_to_ac, battery->battery_percent);
}
#endif

}  // namespace

// The first line of a file, empty when it cannot be read.
std::string first_line_of(const std::string& path) {
    const std::string text = read_whole_file(path);
    return text.substr(0, text.find('\n'));
}

bool is_bat_n(const std::string& name) {
    return name.size() == 4 && name.compare(0, 3, "BAT") == 0 && name[3] >= '0' && name[3] <= '9';
}

// The reader's rules, written plainly. A member that is absent is still in
// the list: the reader must try to open it, and so does the bare read.
std::vector<std::string> battery_files_read(const std::string& root) {
    const std::string directory = root + "/sys/class/power_supply";
    std::vector<std::string> files;
    std::string other_battery;
    bool adapter_online = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename();
        if (is_bat_n(name)) continue;
        const std::string base = directory + "/" + name;
        files.push_back(base + "/type");
        const bool typed = is_file(base + "/type");
        const std::string type = first_line_of(base + "/type");
        if (typed && type == "Battery") {
            if (!other_battery.empty() && name >= other_battery) continue;
            files.push_back(base + "/scope");
            if (first_line_of(base + "/scope") == "Device") continue;
            files.push_back(base + "/present");
            if (first_line_of(base + "/present") == "0") continue;
            other_battery = name;
            continue;
        }
        if (adapter_online || (typed && type != "Mains" && type.compare(0, 3, "USB") != 0)) {
            continue;
        }
        files.push_back(base + "/online");
        if (std::atoi(first_line_of(base + "/online").c_str()) < 1) continue;
        files.push_back(base + "/scope");
        if (first_line_of(base + "/scope") == "Device") continue;
        adapter_online = true;
    }

    bool found = false;
    for (int n = 0; n < 10; ++n) {
        const std::string dir = directory + "/BAT" + std::to_string(n);
        if (!std::filesystem::exists(dir)) continue;
        found = true;
        if (is_file(dir + "/status")) files.push_back(dir + "/status");
        if (is_file(dir + "/capacity")) {
            files.push_back(dir + "/capacity");
            const std::string text = read_whole_file(dir + "/capacity");
            if (!text.empty() && text[0] != '\n') break;
        }
    }
    if (!found && !other_battery.empty()) {
        files.push_back(directory + "/" + other_battery + "/status");
        files.push_back(directory + "/" + other_battery + "/capacity");
    }
    return files;
}

void register_battery_benchmarks(const Fixtures& fixtures, bool in_private_namespace) {
    for (const char* battery : {"none", "BAT0", "BAT9", "deck"}) {
        const std::string root = fixtures.battery_root(battery);
        const std::string name = std::string("BatteryReader/") + battery;
        add_query_and_bare_read(name,
                                [root] { benchmark::DoNotOptimize(BatteryReader::read(root)); },
                                battery_files_read(root), {root + "/sys/class/power_supply"});
#ifdef CORVANE_BENCH_WITH_SDL
        if (in_private_namespace) {
            const std::string directory = root + "/sys/class/power_supply";
            add_overlaid(name + "/sdl", directory, sdl_power_info);
            add_overlaid(name + "/overlay-query", directory, read_battery_here);
            PowerSupplyOverlay overlay(directory);
            if (overlay.mounted()) print_answers(battery);
        }
#endif
    }

    add_query_and_bare_read("BatteryReader/real", read_battery_here, battery_files_read(""),
                            {PowerSupplyOverlay::PATH});
#ifdef CORVANE_BENCH_WITH_SDL
    add_benchmark("BatteryReader/real/sdl", sdl_power_info);
    print_answers("real");
#else
    (void)in_private_namespace;
    std::fprintf(stderr, "SDL2 not found at build time: no SDL_GetPowerInfo comparison\n");
#endif
}
