// get_is_docked() through the public entry point, on a docked Steam Deck
// shown at the real system paths, beside the bare read of every file it
// needs, each once: the battery (for the device and for charging),
// /proc/cpuinfo (the processor names the Deck, so neither os-release nor the
// firmware vendor is read), /sys/class/drm (external monitor, native
// resolution) and /proc/bus/input/devices (keyboard, mouse, controller).
//
// Beside it, the dock watch: cv_watch_check() with no event pending, against
// cv_get_dock_signals(), which reads everything each time; and the check of
// a watch without device events (the clock's fallback), through its seam.
#include <CorvaneLib/CorvaneLib.h>
#include <CorvaneLib/corvane.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dock/DockWatchState.h"
#include "Fixtures.h"
#include "Measure.h"
#include "SystemOverlay.h"

namespace {

const char* const POWER_SUPPLY = "/sys/class/power_supply";
const char* const DRM = "/sys/class/drm";

// The reads of get_is_docked() on a Steam Deck, as lists of files (each
// after listing its directories). Made while the tree is shown.
struct DockReads {
    std::vector<std::string> battery = battery_files_read("");
    std::vector<std::string> drm = drm_files_read("");
};

// The files of the hardware record on the same Deck, each once: the battery,
// /proc/cpuinfo, the firmware's four names, the input devices, and one
// listing of /sys/class/drm with the external connectors' files and the
// panel's status, modes and EDID.
struct HardwareReads {
    std::vector<std::string> battery = battery_files_read("");
    std::vector<std::string> drm = drm_and_panel_files();

    static std::vector<std::string> drm_and_panel_files() {
        std::vector<std::string> files = drm_files_read("");
        for (const char* member : {"/status", "/modes", "/edid"}) {
            files.push_back(std::string(DRM) + "/card1-eDP-1" + member);
        }
        return files;
    }
};

void bare_read_of_hardware(const HardwareReads& reads) {
    static BareRead bare;
    std::size_t total = bare.read(reads.battery, {POWER_SUPPLY});
    total += bare.read({"/proc/cpuinfo", "/sys/class/dmi/id/sys_vendor",
                        "/sys/class/dmi/id/product_name", "/sys/class/dmi/id/board_vendor",
                        "/sys/class/dmi/id/board_name", "/proc/bus/input/devices"});
    total += bare.list_and_read(DRM, reads.drm);
    benchmark::DoNotOptimize(total);
}

// The controllers record's files on the same Deck, each once: the battery,
// /proc/cpuinfo, the firmware's four names and the input devices.
void bare_read_of_controllers(const HardwareReads& reads) {
    static BareRead bare;
    std::size_t total = bare.read(reads.battery, {POWER_SUPPLY});
    total += bare.read({"/proc/cpuinfo", "/sys/class/dmi/id/sys_vendor",
                        "/sys/class/dmi/id/product_name", "/sys/class/dmi/id/board_vendor",
                        "/sys/class/dmi/id/board_name", "/proc/bus/input/devices"});
    benchmark::DoNotOptimize(total);
}

void bare_read_of_dock(const DockReads& reads) {
    static BareRead bare;
    std::size_t total = 0;
    total += bare.read(reads.battery, {POWER_SUPPLY});
    total += bare.read({"/proc/cpuinfo"});
    total += bare.list_and_read(DRM, reads.drm);
    total += bare.read({"/proc/bus/input/devices"});
    benchmark::DoNotOptimize(total);
}

// The read() calls this process has made ("syscr" of /proc/self/io).
double read_calls() {
    char text[1024];
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0) return 0;
    text[size] = '\0';
    const char* value = std::strstr(text, "syscr:");
    return value != nullptr ? std::strtod(value + 6, nullptr) : 0;
}

// Measures `call` as measure() does, and counts the file reads per call:
// an idle check must make none.
template <typename Call>
void measure_with_reads(benchmark::State& state, Call call) {
    const double before = read_calls();
    measure(state, call);
    state.counters["reads"] =
        benchmark::Counter(read_calls() - before - 1, benchmark::Counter::kAvgIterations);
}

void register_watch_benchmarks(const std::string& root) {
    benchmark::RegisterBenchmark(
        "Entry/dock-watch/docked-deck/cv_get_dock_signals", [root](benchmark::State& state) {
            SystemOverlay overlay(root);
            cv_dock_signals signals = {};
            signals.size = sizeof signals;
            measure_with_reads(state,
                               [&] { benchmark::DoNotOptimize(cv_get_dock_signals(&signals)); });
        });
    benchmark::RegisterBenchmark(
        "Entry/dock-watch/docked-deck/cv_watch_check-idle", [root](benchmark::State& state) {
            SystemOverlay overlay(root);
            cv_watch* watch = nullptr;
            if (cv_watch_open(&watch) != CV_OK || cv_watch_fd(watch) < 0) {
                state.SkipWithError("no watch with device events here");
                cv_watch_close(watch);
                return;
            }
            cv_dock_signals signals = {};
            signals.size = sizeof signals;
            int changed = 0;
            measure_with_reads(state, [&] {
                benchmark::DoNotOptimize(cv_watch_check(watch, &signals, &changed));
            });
            state.counters["docked"] = signals.docked;
            cv_watch_close(watch);
        });
}

// A watch without device events between two of its readings: the clock only.
std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
bool no_reading(CorvaneLib::FDockSignals&) { return false; }

}  // namespace

void register_dock_benchmarks(const Fixtures& fixtures, bool in_private_namespace) {
    if (!in_private_namespace) {
        std::fprintf(stderr,
                     "SKIPPED: get_is_docked on the docked Steam Deck (needs the "
                     "private mount namespace)\n");
        return;
    }
    const std::string root = fixtures.docked_deck_root();
    DockReads reads;
    HardwareReads hardware_reads;
    {
        SystemOverlay overlay(root);
        if (!overlay.mounted()) {
            std::fprintf(stderr, "SKIPPED: get_is_docked on the docked Steam Deck (%s)\n",
                         overlay.why_not().c_str());
            return;
        }
        reads = DockReads();
        hardware_reads = HardwareReads();
        bool docked = false;
        {
            OutputSilencer silence;
            docked = CorvaneLib::get_is_docked();
        }
        std::fprintf(stderr,
                     "  docked Deck: get_is_docked %d; bare read: battery %zu files, "
                     "cpuinfo, drm %zu files, input devices\n",
                     docked, reads.battery.size(), reads.drm.size());
    }
    add_shown("Entry/get_is_docked/docked-deck/query", root,
              [] { benchmark::DoNotOptimize(CorvaneLib::get_is_docked()); });
    add_shown("Entry/get_is_docked/docked-deck/bare", root, [reads] { bare_read_of_dock(reads); });
    // The hardware record on the same Deck: its detection, the firmware's
    // names, the panel's files and, on a Deck, get_is_docked()'s criteria.
    add_shown("Entry/get_is_docked/docked-deck/hardware", root,
              [] { delete CorvaneLib::get_hardware_info(); });
    add_shown("Entry/get_is_docked/docked-deck/hardware-bare", root,
              [hardware_reads] { bare_read_of_hardware(hardware_reads); });
    // The controllers record: detection, the firmware's names, the input devices.
    add_shown("Entry/get_is_docked/docked-deck/controllers", root,
              [] { delete CorvaneLib::get_controllers(); });
    add_shown("Entry/get_is_docked/docked-deck/controllers-bare", root,
              [hardware_reads] { bare_read_of_controllers(hardware_reads); });
    register_watch_benchmarks(root);
    benchmark::RegisterBenchmark("DockWatchState/no-events/idle", [](benchmark::State& state) {
        CorvaneLib::DockWatchState watch(CorvaneLib::DeviceEvents(), steady_ms, no_reading,
                                         CorvaneLib::FDockSignals());
        CorvaneLib::FDockSignals signals;
        measure(state, [&] { benchmark::DoNotOptimize(watch.check(signals)); });
    });
}
