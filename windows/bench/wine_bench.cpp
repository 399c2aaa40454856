// corvane-wine-bench: each query of CorvaneC.dll beside the bare Win32 reads
// of the same files, under Wine on a made-up docked Steam Deck (mounted by
// the caller: tests/wine/WineBenchmarkTest.cpp, scripts/bench-wine.sh).
// Under Wine every open of a file is a round trip to the wineserver, which
// makes the opens most of a query's cost; the bare reads are what any code
// must do to read those files: CreateFileW, ReadFile to the end, CloseHandle,
// and FindFirstFileExW over a directory.
//
//     corvane-wine-bench.exe ROUNDS
//
// Rounds are interleaved: in each, every query is timed, then its bare
// reads, in alternating order from round to round. Prints, per query, the
// median time of each and their ratio; then a query's console text beside a
// sink, the bare reads through each root the Linux files can be reached by
// ("\\?\unix", the library's, and Z:), and a dock watch's checks. The bare
// reads go through the library's root.
#include <CorvaneLib/corvane.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/win32/WindowsApi.h"

namespace {

// ---- the bare reads ----

char buffer[64 * 1024];

// Where the Linux files are: the root the library reads them through, and
// the other one, for the comparison of the two.
const wchar_t* const Z_DRIVE = L"Z:";
const wchar_t* const UNIX_PATHS = L"\\\\?\\unix";
std::wstring ROOT = UNIX_PATHS;

// `path` with backslashes: a "\\?\" path takes a forward slash as part of a
// name, as the library's reader knows.
std::wstring native(const std::wstring& path) {
    std::wstring converted = path;
    for (wchar_t& unit : converted) {
        if (unit == L'/') unit = L'\\';
    }
    return converted;
}

// Reads the file to its end; false when it does not open.
bool bare_read(const std::wstring& path) {
    HANDLE file = CreateFileW(native(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return true;
}

// The first line of the file, as bare_read() reads it.
std::string bare_first_line(const std::wstring& path) {
    HANDLE file = CreateFileW(native(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    DWORD got = 0;
    std::string text;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text.substr(0, text.find('\n'));
}

std::vector<std::wstring> bare_list(const std::wstring& directory) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileExW(native(directory + L"/*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::wcscmp(data.cFileName, L".") != 0 && std::wcscmp(data.cFileName, L"..") != 0) {
            names.push_back(data.cFileName);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return names;
}

void bare_cpu() { bare_read(ROOT + L"/proc/cpuinfo"); }
// As the reader does: the host's file a container shows at /run/host first
// (a failed open is a round trip to the wineserver too), then /etc's.
void bare_os() {
    if (!bare_read(ROOT + L"/run/host/os-release")) {
        bare_read(ROOT + L"/etc/os-release");
    }
}
void bare_input() { bare_read(ROOT + L"/proc/bus/input/devices"); }

// The power supplies: the listing, each adapter's type, online and scope,
// then the battery's status and capacity.
void bare_battery() {
    const std::wstring directory = ROOT + L"/sys/class/power_supply";
    std::vector<std::wstring> batteries;
    for (const std::wstring& name : bare_list(directory)) {
        const std::wstring entry = directory + L"/" + name;
        if (name.size() == 4 && name.compare(0, 3, L"BAT") == 0) {
            batteries.push_back(entry);
            continue;
        }
        const std::string type = bare_first_line(entry + L"/type");
        if (type == "Mains" || type.compare(0, 3, "USB") == 0) {
            bare_read(entry + L"/online");
            bare_read(entry + L"/scope");
        }
    }
    for (const std::wstring& battery : batteries) {
        bare_read(battery + L"/status");
        if (bare_read(battery + L"/capacity")) break;
    }
}

// The display connectors: the listing, then each external connector's status
// and, for a connected one, whether it is enabled, until one is.
void bare_drm() {
    const std::wstring directory = ROOT + L"/sys/class/drm";
    for (const std::wstring& name : bare_list(directory)) {
        const bool external =
            name.find(L"-DP-") != std::wstring::npos || name.find(L"-HDMI-") != std::wstring::npos;
        if (!external) continue;
        if (bare_first_line(directory + L"/" + name + L"/status") != "connected") continue;
        if (bare_first_line(directory + L"/" + name + L"/enabled") == "enabled") break;
    }
}

// On the docked Deck: the battery, then the processor names the Deck.
void bare_device() {
    bare_battery();
    bare_cpu();
}

// The floor of the dock signals: each distinct file once (the device's
// battery, which also says charging, and processor; the connectors; the
// input devices).
void bare_dock() {
    bare_device();
    bare_drm();
    bare_input();
}

// The firmware's names, as the hardware record and the report read them.
const wchar_t* const DMI_FILES[] = {L"sys_vendor", L"product_name",    L"board_vendor",
                                    L"board_name", L"product_version", L"bios_date"};

void bare_dmi() {
    for (const wchar_t* name : DMI_FILES) bare_read(ROOT + L"/sys/class/dmi/id/" + name);
}

bool is_panel(const std::wstring& name) {
    return name.find(L"-eDP-") != std::wstring::npos ||
           name.find(L"-LVDS-") != std::wstring::npos || name.find(L"-DSI-") != std::wstring::npos;
}

// The floor of the hardware record: each distinct file once (the dock
// signals' files, the built-in panel's and the firmware's names).
void bare_hardware() {
    bare_device();
    const std::wstring directory = ROOT + L"/sys/class/drm";
    bool shown = false;
    for (const std::wstring& name : bare_list(directory)) {
        const std::wstring entry = directory + L"/" + name;
        if (is_panel(name)) {
            if (bare_first_line(entry + L"/status") == "connected") {
                bare_read(entry + L"/modes");
                bare_read(entry + L"/edid");
            }
            continue;
        }
        const bool external =
            name.find(L"-DP-") != std::wstring::npos || name.find(L"-HDMI-") != std::wstring::npos;
        if (!external || shown) continue;
        if (bare_first_line(entry + L"/status") != "connected") continue;
        shown = bare_first_line(entry + L"/enabled") == "enabled";
    }
    bare_input();
    bare_dmi();
}

// The floor of the machine report: every file it shows read once, and
// each of its directories listed once (the power supplies' members and the
// connectors' that the readers read).
void bare_report() {
    bare_cpu();
    for (const wchar_t* path : {L"/run/host/os-release", L"/etc/os-release", L"/usr/lib/os-release",
                                L"/run/host/container-manager"}) {
        bare_read(ROOT + path);
    }
    const std::wstring power = ROOT + L"/sys/class/power_supply";
    for (const std::wstring& name : bare_list(power)) {
        for (const wchar_t* member :
             {L"/type", L"/scope", L"/online", L"/present", L"/status", L"/capacity"}) {
            bare_read(power + L"/" + name + member);
        }
    }
    const std::wstring drm = ROOT + L"/sys/class/drm";
    for (const std::wstring& name : bare_list(drm)) {
        const std::wstring entry = drm + L"/" + name;
        if (is_panel(name)) {
            for (const wchar_t* member : {L"/status", L"/modes", L"/edid"})
                bare_read(entry + member);
        } else if (name.find(L"-DP-") != std::wstring::npos ||
                   name.find(L"-HDMI-") != std::wstring::npos) {
            bare_read(entry + L"/status");
            bare_read(entry + L"/enabled");
        }
    }
    bare_input();
    bare_dmi();
}

// ---- the queries ----

void quiet(void*, int32_t, const char*, size_t) {}

void query_cpu() {
    cv_cpu cpu = {};
    cpu.size = sizeof cpu;
    cv_get_cpu(&cpu);
}
void query_has_flag() { cv_cpu_has_flag("avx2"); }
void query_os() {
    cv_os os = {};
    os.size = sizeof os;
    cv_get_os(&os);
}
void query_battery() {
    cv_battery battery = {};
    battery.size = sizeof battery;
    cv_get_battery(&battery);
}
void query_device() {
    cv_device device = {};
    device.size = sizeof device;
    cv_get_device(&device);
}
void query_signals() {
    cv_dock_signals signals = {};
    signals.size = sizeof signals;
    cv_get_dock_signals(&signals);
}
void query_docked() { cv_is_docked(); }
void query_hardware() {
    cv_hardware hardware = {};
    hardware.size = sizeof hardware;
    cv_get_hardware(&hardware);
}
// The report written into a buffer large enough for any: one call.
std::vector<char> report_buffer(CV_MACHINE_REPORT_MAX_SIZE);
void query_report() { cv_machine_report(report_buffer.data(), report_buffer.size()); }

struct Pair {
    const char* name;
    void (*query)();
    void (*bare)();
    std::vector<double> query_us;
    std::vector<double> bare_us;
};

double now_us() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

double time_us(void (*function)()) {
    const double start = now_us();
    function();
    return now_us() - start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A dock watch's checks, one per round as a game makes one per frame: under
// Wine it goes by the clock, and a check reads the signals again only when 2
// seconds have passed since its last reading. The median is a check that
// reads nothing; the longest, one that fell due and read (when the rounds
// outlast 2 seconds).
void time_watch_checks(int rounds) {
    cv_watch* watch = nullptr;
    if (cv_watch_open(&watch) != CV_OK) {
        std::printf("watch: cv_watch_open failed\n");
        return;
    }
    std::vector<double> check_us;
    const double start = now_us();
    for (int round = 0; round < rounds; ++round) {
        cv_dock_signals signals = {};
        signals.size = sizeof signals;
        int changed = 0;
        const double before = now_us();
        cv_watch_check(watch, &signals, &changed);
        check_us.push_back(now_us() - before);
        // About a frame's time between checks, so that the rounds span
        // the clock's period.
        while (now_us() - before < 8000) {
        }
    }
    const double seconds = (now_us() - start) / 1e6;
    cv_watch_close(watch);
    std::printf("%-22s %12.1f %12.1f %7s   (median, longest us of %d checks 8 ms apart, %.1f s)\n",
                "watch check", median(check_us),
                *std::max_element(check_us.begin(), check_us.end()), "", rounds, seconds);
}

// What the console's own way costs a query that prints: cv_get_cpu with its
// text written to standard output (the NUL device here), beside it with the
// sink taking it. Before it writes, the library flushes msvcrt's stdout and
// that of ucrtbase, loaded here as an MSVC-built game has it.
void compare_console(int rounds) {
    if (LoadLibraryW(L"ucrtbase.dll") == nullptr) std::printf("console: no ucrtbase.dll\n");
    const int saved = _dup(1);
    const int nul = _open("NUL", _O_WRONLY);
    if (saved < 0 || nul < 0 || _dup2(nul, 1) != 0) {
        std::printf("console: standard output cannot be moved to NUL\n");
        return;
    }
    std::vector<double> console_us;
    std::vector<double> sink_us;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool to_console = (round + turn) % 2 == 0;
            cv_set_console_sink(to_console ? nullptr : quiet, nullptr);
            (to_console ? console_us : sink_us).push_back(time_us(query_cpu));
        }
    }
    cv_set_console_sink(quiet, nullptr);
    _dup2(saved, 1);
    _close(saved);
    _close(nul);
    const double console = median(console_us);
    const double sink = median(sink_us);
    std::printf("%-22s %12.1f %12.1f %7.2f   (cv_get_cpu to standard output, beside a sink)\n",
                "console text", console, sink, console / sink);
}

// The same bare reads through each root, interleaved as above: what the
// choice of root costs or saves a query. A root that does not reach the
// files (no Z: drive in this prefix) is said so.
void compare_roots(int rounds) {
    struct Reads {
        const char* name;
        void (*bare)();
        std::vector<double> z_us;
        std::vector<double> unix_us;
    };
    std::vector<Reads> reads = {{"processor", bare_cpu, {}, {}},
                                {"os-release", bare_os, {}, {}},
                                {"battery", bare_battery, {}, {}},
                                {"dock signals", bare_dock, {}, {}}};
    const std::wstring chosen = ROOT;
    for (const wchar_t* root : {Z_DRIVE, UNIX_PATHS}) {
        if (!bare_read(std::wstring(root) + L"/proc/cpuinfo")) {
            std::printf("root %ls does not reach the Linux files\n", root);
            ROOT = chosen;
            return;
        }
    }
    auto timed = [](const wchar_t* root, void (*bare)()) {
        ROOT = root;
        return time_us(bare);
    };
    for (int round = 0; round < rounds; ++round) {
        for (Reads& read : reads) {
            if (round % 2 == 0) {
                read.z_us.push_back(timed(Z_DRIVE, read.bare));
                read.unix_us.push_back(timed(UNIX_PATHS, read.bare));
            } else {
                read.unix_us.push_back(timed(UNIX_PATHS, read.bare));
                read.z_us.push_back(timed(Z_DRIVE, read.bare));
            }
        }
    }
    ROOT = chosen;
    std::printf("%-22s %12s %12s %7s   (bare reads by root, medians)\n", "files", "Z: us",
                "\\\\?\\unix us", "ratio");
    for (const Reads& read : reads) {
        const double z = median(read.z_us);
        const double unix_paths = median(read.unix_us);
        std::printf("%-22s %12.1f %12.1f %7.2f\n", read.name, z, unix_paths, unix_paths / z);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    if (rounds < 1) return 2;
    cv_set_console_sink(quiet, nullptr);
    if (cv_init() != CV_OK || !cv_is_wine()) {
        std::printf("corvane-wine-bench: not under Wine\n");
        return 1;
    }
    std::vector<Pair> pairs = {
        {"cv_get_cpu", query_cpu, bare_cpu, {}, {}},
        {"cv_cpu_has_flag", query_has_flag, bare_cpu, {}, {}},
        {"cv_get_os", query_os, bare_os, {}, {}},
        {"cv_get_battery", query_battery, bare_battery, {}, {}},
        {"cv_get_device", query_device, bare_device, {}, {}},
        {"cv_get_dock_signals", query_signals, bare_dock, {}, {}},
        {"cv_is_docked", query_docked, bare_dock, {}, {}},
        {"cv_get_hardware", query_hardware, bare_hardware, {}, {}},
        {"cv_machine_report", query_report, bare_report, {}, {}},
    };
    // One untimed round: the first opens fill Wine's and the file system's caches.
    for (Pair& pair : pairs) {
        pair.query();
        pair.bare();
    }
    for (int round = 0; round < rounds; ++round) {
        for (Pair& pair : pairs) {
            if (round % 2 == 0) {
                pair.query_us.push_back(time_us(pair.query));
                pair.bare_us.push_back(time_us(pair.bare));
            } else {
                pair.bare_us.push_back(time_us(pair.bare));
                pair.query_us.push_back(time_us(pair.query));
            }
        }
    }
    std::printf("%-22s %12s %12s %7s   (%d interleaved rounds, medians)\n", "query", "query us",
                "bare us", "ratio", rounds);
    for (const Pair& pair : pairs) {
        const double query = median(pair.query_us);
        const double bare = median(pair.bare_us);
        std::printf("%-22s %12.1f %12.1f %7.2f\n", pair.name, query, bare, query / bare);
    }
    compare_console(rounds);
    compare_roots(rounds);
    time_watch_checks(rounds);
    return 0;
}
