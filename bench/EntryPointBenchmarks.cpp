#include <CorvaneLib/CorvaneLib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "Fixtures.h"
#include "Measure.h"
#include "cpu/CpuInfoReader.h"

using CorvaneLib::CpuInfoReader;

namespace {

std::string os_release_path() {
    return ::access("/etc/os-release", R_OK) == 0 ? "/etc/os-release" : "/usr/lib/os-release";
}

// The files get_os_version opens: the host's file inside a container;
// elsewhere the open of that file that fails, which is part of the cost,
// and /etc's (or /usr/lib's).
std::vector<std::string> os_release_files() {
    struct stat info;
    if (::stat("/run/host/os-release", &info) == 0 && S_ISREG(info.st_mode)) {
        return {"/run/host/os-release"};
    }
    return {"/run/host/os-release", os_release_path()};
}

// get_device_info reads os-release only when the processor model does not
// already name a Steam Deck.
bool reads_os_release() {
    OutputSilencer silence;
    std::unique_ptr<CorvaneLib::FDevice> device(CorvaneLib::get_device_info());
    return !device || device->steam_deck_model == CorvaneLib::ESteamDeck::NONE ||
           device->steam_deck_model == CorvaneLib::ESteamDeck::UNKNOWN;
}

// The entry points on the readers' fixtures, shown at the real paths: what a
// host pays, beside the bare read of the same files.
void register_fixture_cases(const Fixtures& fixtures) {
    for (int blocks : Fixtures::cpuinfo_sizes()) {
        const std::string name = "Entry/get_cpu_info/blocks:" + std::to_string(blocks);
        add_shown_query_and_bare_read(name, fixtures.cpuinfo_root(blocks),
                                      [] { delete CorvaneLib::get_cpu_info(); }, {"/proc/cpuinfo"});
    }
    // The fixtures' blocks are copies of one: they all have its flag words.
    const std::string one_block = fixtures.cpuinfo_root(Fixtures::cpuinfo_sizes().front());
    benchmark::RegisterBenchmark("Entry/get_cpu_info/fixture-flag-words",
                                 [one_block](benchmark::State& state) {
                                     std::size_t words = 0;
                                     {
                                         OutputSilencer silence;
                                         for (auto _ : state) {
                                             words = CpuInfoReader::read(one_block)->flags.size();
                                         }
                                     }
                                     state.counters["words"] = static_cast<double>(words);
                                 })
        ->Iterations(1)
        ->Repetitions(1);
    for (const std::string& os : Fixtures::os_release_names()) {
        add_shown_query_and_bare_read("Entry/get_os_version/" + os, fixtures.os_release_root(os),
                                      [] { delete CorvaneLib::get_os_version(); },
                                      {"/run/host/os-release", "/etc/os-release"});
    }
    for (const char* battery : {"none", "BAT0", "BAT9"}) {
        const std::string root = fixtures.battery_root(battery);
        std::vector<std::string> files;
        {
            SystemOverlay overlay(root);
            if (!overlay.mounted()) continue;
            files = battery_files_read("");
        }
        add_shown_query_and_bare_read(std::string("Entry/get_battery_status/") + battery, root,
                                      [] { delete CorvaneLib::get_battery_status(); }, files,
                                      {"/sys/class/power_supply"});
    }
}

}  // namespace

void register_entry_point_benchmarks(const Fixtures& fixtures, bool in_private_namespace) {
    if (in_private_namespace) {
        register_fixture_cases(fixtures);
    } else {
        std::fprintf(stderr,
                     "SKIPPED: the entry points on fixtures (needs the private mount "
                     "namespace)\n");
    }

    const std::vector<std::string> battery_files = battery_files_read("");

    add_query_and_bare_read("Entry/get_cpu_info", [] { delete CorvaneLib::get_cpu_info(); },
                            {"/proc/cpuinfo"});
    // The number of distinct flag words, which the allocation target scales with.
    benchmark::RegisterBenchmark(
        "Entry/get_cpu_info/flag-words",
        [](benchmark::State& state) {
            std::size_t words = 0;
            {
                OutputSilencer silence;
                for (auto _ : state) {
                    std::unique_ptr<CorvaneLib::FCPUInfo> info(CorvaneLib::get_cpu_info());
                    words = info ? info->flags.size() : 0;
                }
            }
            state.counters["words"] = static_cast<double>(words);
        })
        ->Iterations(1)
        ->Repetitions(1);

    add_query_and_bare_read("Entry/get_os_version", [] { delete CorvaneLib::get_os_version(); },
                            os_release_files());
    add_query_and_bare_read("Entry/get_battery_status",
                            [] { delete CorvaneLib::get_battery_status(); }, battery_files,
                            {"/sys/class/power_supply"});

    std::vector<std::string> device_files = battery_files;
    device_files.push_back("/proc/cpuinfo");
    if (reads_os_release()) {
        for (const std::string& file : os_release_files()) device_files.push_back(file);
    }
    add_query_and_bare_read("Entry/get_device_info", [] { delete CorvaneLib::get_device_info(); },
                            device_files, {"/sys/class/power_supply"});

    // The machine report beside the queries it asks, one by one: what its
    // reading of the files and its JSON add.
    add_benchmark("Entry/get_machine_report/report",
                  [] { benchmark::DoNotOptimize(CorvaneLib::get_machine_report()); });
    add_benchmark("Entry/get_machine_report/queries", [] {
        benchmark::DoNotOptimize(CorvaneLib::get_is_linux());
        benchmark::DoNotOptimize(CorvaneLib::get_is_wine());
        delete CorvaneLib::get_device_info();
        benchmark::DoNotOptimize(CorvaneLib::get_is_docked());
        delete CorvaneLib::get_battery_status();
        delete CorvaneLib::get_cpu_info();
        delete CorvaneLib::get_os_version();
        delete CorvaneLib::get_dock_signals();
    });
}
