#include <sys/stat.h>

#include <cstdio>

#include "Fixtures.h"
#include "Measure.h"
#include "Platform/BatteryReader.h"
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
    std::fprintf(stderr, "  %-8s SDL: state %d, percent %d | reader: has_battery %d, on AC %d, percent %d\n",
                 label.c_str(), static_cast<int>(state), percent, battery->has_battery,
                 battery->is_connected_to_ac, battery->battery_percent);
}
#endif

}  // namespace

std::vector<std::string> battery_files_read(const std::string& root) {
    std::vector<std::string> files;
    for (int n = 0; n < 10; ++n) {
        const std::string dir = root + "/sys/class/power_supply/BAT" + std::to_string(n);
        if (is_file(dir + "/status")) files.push_back(dir + "/status");
        if (is_file(dir + "/capacity")) {
            files.push_back(dir + "/capacity");
            const std::string text = read_whole_file(dir + "/capacity");
            if (!text.empty() && text[0] != '\n') break;
        }
    }
    return files;
}

void register_battery_benchmarks(const Fixtures& fixtures, bool in_private_namespace) {
    for (const char* battery : {"none", "BAT0", "BAT9"}) {
        const std::string root = fixtures.battery_root(battery);
        const std::string name = std::string("BatteryReader/") + battery;
        add_query_and_bare_read(
            name, [root] { benchmark::DoNotOptimize(BatteryReader::read(root)); },
            battery_files_read(root));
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

    add_query_and_bare_read("BatteryReader/real", read_battery_here, battery_files_read(""));
#ifdef CORVANE_BENCH_WITH_SDL
    add_benchmark("BatteryReader/real/sdl", sdl_power_info);
    print_answers("real");
#else
    (void)in_private_namespace;
    std::fprintf(stderr, "SDL2 not found at build time: no SDL_GetPowerInfo comparison\n");
#endif
}
