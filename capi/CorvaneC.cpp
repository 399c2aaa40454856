// libCorvaneC: the C interface, over the C++ library's public API only. Each
// function makes the calls its C++ twin makes and copies the answer into the
// caller's struct; nothing thrown below (std::bad_alloc, or anything else)
// leaves a function.
#include <CorvaneLib/CorvaneLib.h>
#include <CorvaneLib/corvane.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#endif

#include "cpu/CpuQueries.h"
#include "system/Mutex.h"
#include "RecordVersions.h"
#include "TextField.h"

using namespace CorvaneLib;

namespace {

static_assert(sizeof(cv_device) == CV_DEVICE_SIZE_V1, "cv_device version 1 layout");
static_assert(sizeof(cv_battery) == CV_BATTERY_SIZE_V1, "cv_battery version 1 layout");
static_assert(sizeof(cv_cpu) == CV_CPU_SIZE_V1, "cv_cpu version 1 layout");
static_assert(sizeof(cv_os) == CV_OS_SIZE_V1, "cv_os version 1 layout");
static_assert(sizeof(cv_dock_signals) == CV_DOCK_SIGNALS_SIZE_V2, "cv_dock_signals v2 layout");
static_assert(sizeof(cv_hardware) == CV_HARDWARE_SIZE_V1, "cv_hardware version 1 layout");
static_assert(CV_FORM_HANDHELD == static_cast<int>(EFormFactor::HANDHELD), "EFormFactor");
static_assert(CV_FORM_LAPTOP == static_cast<int>(EFormFactor::LAPTOP), "EFormFactor");
static_assert(CV_FORM_CONSOLE == static_cast<int>(EFormFactor::CONSOLE), "EFormFactor");
static_assert(CV_PANEL_NONE == static_cast<int>(EPanelOrientation::NONE), "EPanelOrientation");
static_assert(CV_PANEL_RIGHT_UP == static_cast<int>(EPanelOrientation::RIGHT_UP),
              "EPanelOrientation");
static_assert(sizeof(cv_controllers) == CV_CONTROLLERS_SIZE_V1, "cv_controllers version 1 layout");
static_assert(CV_MAX_CONTROLLERS == FControllers::MAX_LISTED, "FControllers");
static_assert(CV_PAD_STEAM == static_cast<int>(EPadFamily::STEAM), "EPadFamily");
static_assert(CV_PAD_PLAYSTATION == static_cast<int>(EPadFamily::PLAYSTATION), "EPadFamily");
static_assert(CV_PAD_NONE == static_cast<int>(EPadFamily::NONE), "EPadFamily");
static_assert(CV_BUS_BLUETOOTH == static_cast<int>(EControllerBus::BLUETOOTH), "EControllerBus");
static_assert(CV_BUS_USB == static_cast<int>(EControllerBus::USB), "EControllerBus");
static_assert(offsetof(cv_dock_signals, docked) == CV_DOCK_SIGNALS_SIZE_V1,
              "version 2 only adds docked after the first version's fields");

// The enumerators keep the C++ values, so a value is passed on as it is.
static_assert(CV_DEVICE_STEAM_DECK == static_cast<int>(EDevice::STEAM_DECK), "EDevice");
static_assert(CV_DEVICE_LAPTOP == static_cast<int>(EDevice::LAPTOP), "EDevice");
static_assert(CV_DEVICE_DESKTOP == static_cast<int>(EDevice::DESKTOP), "EDevice");
static_assert(CV_PLATFORM_LINUX == static_cast<int>(EPlatform::LINUX), "EPlatform");
static_assert(CV_PLATFORM_OTHER == static_cast<int>(EPlatform::OTHER), "EPlatform");
static_assert(CV_STEAM_DECK_UNKNOWN == static_cast<int>(ESteamDeck::UNKNOWN), "ESteamDeck");
static_assert(CV_STEAM_DECK_APU_0405 == static_cast<int>(ESteamDeck::APU_0405), "ESteamDeck");
static_assert(CV_STEAM_DECK_APU_0932 == static_cast<int>(ESteamDeck::APU_0932), "ESteamDeck");

// A caller's struct is usable when it is there and at least as big as the
// first version of it.
template <typename Record>
bool usable(const Record* record, std::size_t first_version_size) {
    return record != nullptr && record->size >= first_version_size;
}

// Copies the filled struct into the caller's and tells the caller how many
// bytes that was: the newest version that fits whole in the caller's size
// (fitting_version), so that a size between two versions never gets half of
// a field. `older_versions` are the sizes of the struct's versions before
// this one, oldest first (none for a struct of one version).
template <typename Record>
void deliver(Record* caller, Record& filled,
             std::initializer_list<std::uint32_t> older_versions = {}) {
    const std::uint32_t bytes =
        fitting_version(caller->size, older_versions, static_cast<std::uint32_t>(sizeof(Record)));
    filled.size = bytes;
    std::memcpy(caller, &filled, bytes);
}

// The platform object the C++ queries forward to, once cv_init() has set it
// up; null before. It is never destroyed (IPlatformUtilities::GetInstance),
// unlike the exported pointer PlatformUtilities, which the static destructors
// end while a host's thread may still be asking.
std::atomic<IPlatformUtilities*> initialised_platform{nullptr};

// No answer from a record query: cv_init() has not set the library up (the
// C++ entry point has said so on the console), or the record could not be made.
std::int32_t no_record() {
    return initialised_platform.load(std::memory_order_acquire) != nullptr ? CV_UNAVAILABLE
                                                                           : CV_NOT_INITIALISED;
}

int as_int(bool value) { return value ? 1 : 0; }

// The flag words in byte order, as strcmp compares them.
std::vector<const char*> sorted_flags(const FCPUInfo& cpu) {
    std::vector<const char*> flags;
    flags.reserve(cpu.flags.size());
    for (const FString& flag : cpu.flags) flags.push_back(flag.c_str());
    std::sort(flags.begin(), flags.end(),
              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    return flags;
}

// Where each criterion of FDockSignals (by EDockCriterion) goes in a
// cv_dock_signals: its answer and its weight.
struct DockFields {
    std::int32_t cv_dock_signals::*holds;
    std::int32_t cv_dock_signals::*weight;
};

const DockFields DOCK_FIELDS[DOCK_CRITERION_COUNT] = {
    {&cv_dock_signals::charging, &cv_dock_signals::charging_weight},
    {&cv_dock_signals::external_monitor, &cv_dock_signals::external_monitor_weight},
    {&cv_dock_signals::non_native_resolution, &cv_dock_signals::non_native_resolution_weight},
    {&cv_dock_signals::keyboard, &cv_dock_signals::keyboard_weight},
    {&cv_dock_signals::mouse, &cv_dock_signals::mouse_weight},
    {&cv_dock_signals::external_controller, &cv_dock_signals::external_controller_weight},
};
static_assert(static_cast<int>(EDockCriterion::CHARGING) == 0 &&
                  static_cast<int>(EDockCriterion::EXTERNAL_CONTROLLER) == 5,
              "DOCK_FIELDS follows EDockCriterion");

// A reading in the caller's struct, as far as its size allows.
void deliver_signals(const FDockSignals& reading, cv_dock_signals* caller) {
    cv_dock_signals filled{};
    for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
        filled.*DOCK_FIELDS[i].holds = as_int(reading.criteria[i].holds);
        filled.*DOCK_FIELDS[i].weight = reading.criteria[i].weight;
    }
    filled.score = reading.score;
    filled.threshold = reading.threshold;
    filled.docked = as_int(reading.docked);
    deliver(caller, filled, {CV_DOCK_SIGNALS_SIZE_V1});
}

// The host's C sink reaches the C++ hook through a trampoline whose context
// is one of two slots. A slot is rewritten only when it is not installed:
// once set_console_sink() has installed the other one, the old slot's sink
// is no longer running anywhere. The mutex keeps two setting threads from
// writing the same slot; it is not held while texts are delivered.
struct SinkSlot {
    cv_console_sink sink;
    void* context;
};
SinkSlot sink_slots[2];
int next_sink_slot = 0;
Mutex sink_mutex;

// True on a thread while it runs the host's C sink. set_console_sink() would
// ignore a call from there, and the mutex could be held by a thread waiting
// for this very sink to return.
thread_local bool in_c_sink = false;

static_assert(CV_CONSOLE_OUT == static_cast<int>(EConsoleStream::OUT), "EConsoleStream");
static_assert(CV_CONSOLE_ERR == static_cast<int>(EConsoleStream::ERR), "EConsoleStream");

void deliver_to_c_sink(void* context, EConsoleStream stream, const char* text, std::size_t size) {
    const SinkSlot* slot = static_cast<const SinkSlot*>(context);
    struct Inside {
        bool outer = in_c_sink;
        Inside() { in_c_sink = true; }
        ~Inside() { in_c_sink = outer; }
    } inside;
    slot->sink(slot->context, static_cast<std::int32_t>(stream), text, size);
}

// The handle a caller holds for a watch: a number of the library's, never
// an address, and never given out twice in a process. The library looks it
// up among the open watches, so that a handle closed before, or while another
// thread checks it, is a bad argument, never freed memory, and never another
// watch opened later.
using WatchHandle = std::uintptr_t;
// The first handle, and the step between two: none is 0 (NULL), and each
// looks like an aligned address to a host that prints it.
const WatchHandle HANDLE_STEP = 16;

// One open watch. DockWatch serves one thread at a time: its checks take
// turns. `generation` is the fork generation it was opened in (below).
struct OpenWatch {
    Mutex checking;
    std::unique_ptr<DockWatch> watch;  // null when it could not be opened again after fork
    std::uint64_t generation = 0;
    FDockSignals last;      // the latest reading given to the caller
    bool reopened = false;  // opened again after fork, not checked since
};

// Every open watch by its handle, made once and never destroyed: a host may
// close a watch from its own static destructors. `generation` counts the
// forks this process comes from: a watch of an earlier generation was opened
// by a parent, and its socket, timer, epoll set and reader thread are not
// this process's own (the thread does not even exist here). The registry's
// lock is taken around fork, so that a child finds it consistent.
struct OpenWatches {
    Mutex mutex;
    std::unordered_map<WatchHandle, std::shared_ptr<OpenWatch>> by_handle;
    WatchHandle last_handle = 0;  // the last handle given out
    // A parent's watches, inherited: never checked, closed or destroyed here
    // (destroying one would join a thread that is not there, or take a lock
    // that a parent's thread held at fork), so their descriptors stay open
    // in this process until it ends.
    std::vector<std::shared_ptr<OpenWatch>> left_by_parent;
    std::uint64_t generation = 0;
};

OpenWatches& open_watches() {
    static OpenWatches* const all = [] {
        auto made = new OpenWatches;
#ifndef _WIN32
        pthread_atfork([] { open_watches().mutex.lock(); }, [] { open_watches().mutex.unlock(); },
                       [] {
                           OpenWatches& inherited = open_watches();
                           ++inherited.generation;
                           inherited.mutex.unlock();
                       });
#endif
        return made;
    }();
    return *all;
}

// The same judgement a watch's own check makes: a criterion or `docked`.
bool differ(const FDockSignals& a, const FDockSignals& b) {
    if (a.docked != b.docked) return true;
    for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
        if (a.criteria[i].holds != b.criteria[i].holds) return true;
    }
    return false;
}

// The open watch that `handle` stands for, opened again when it comes from
// a parent process; null when the handle is not open. The new watch is
// opened outside the registry's lock, which is never held around another.
std::shared_ptr<OpenWatch> find_watch(WatchHandle handle) {
    OpenWatches& all = open_watches();
    std::shared_ptr<OpenWatch> inherited;
    std::uint64_t generation = 0;
    {
        std::lock_guard<Mutex> lock(all.mutex);
        const auto found = all.by_handle.find(handle);
        if (found == all.by_handle.end()) return nullptr;
        if (found->second->generation == all.generation) return found->second;
        inherited = found->second;
        generation = all.generation;
    }
    // The parent's watch is read, never locked: a parent's thread may have
    // held its lock at fork.
    auto fresh = std::make_shared<OpenWatch>();
    fresh->generation = generation;
    fresh->last = inherited->last;
    fresh->reopened = true;
    fresh->watch = DockWatch::open();
    std::lock_guard<Mutex> lock(all.mutex);
    const auto found = all.by_handle.find(handle);
    if (found == all.by_handle.end()) return nullptr;      // closed meanwhile
    if (found->second != inherited) return found->second;  // opened again meanwhile
    all.left_by_parent.push_back(std::move(found->second));
    found->second = fresh;
    return fresh;
}

WatchHandle handle_of(const cv_watch* watch) {
    return reinterpret_cast<WatchHandle>(watch);
}

}  // namespace

extern "C" {

std::int32_t cv_init(void) {
    try {
        if (!CV_Init()) return CV_UNAVAILABLE;
        initialised_platform.store(IPlatformUtilities::GetInstance().get(),
                                   std::memory_order_release);
        return CV_OK;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

const char* cv_version(void) {
    try {
        // Asked once; a failed first attempt is made again on the next call.
        static const char* const text = [] {
            static char version[32];
            copy_text(version, sizeof version, version::ToString().c_str());
            return version;
        }();
        return text;
    } catch (...) {
        return "";
    }
}

int cv_is_linux(void) {
    try {
        return as_int(get_is_linux());
    } catch (...) {
        return 0;
    }
}

int cv_is_wine(void) {
    try {
        return as_int(get_is_wine());
    } catch (...) {
        return 0;
    }
}

int cv_is_docked(void) {
    try {
        return as_int(get_is_docked());
    } catch (...) {
        return 0;
    }
}

std::int32_t cv_get_device(cv_device* device) {
    if (!usable(device, CV_DEVICE_SIZE_V1)) return CV_BAD_ARGUMENT;
    try {
        std::unique_ptr<FDevice> answer(get_device_info());
        if (!answer) return no_record();
        cv_device filled{};
        filled.platform = static_cast<std::int32_t>(answer->platform);
        filled.device = static_cast<std::int32_t>(answer->device);
        filled.steam_deck_model = static_cast<std::int32_t>(answer->steam_deck_model);
        deliver(device, filled);
        return CV_OK;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

std::int32_t cv_get_battery(cv_battery* battery) {
    if (!usable(battery, CV_BATTERY_SIZE_V1)) return CV_BAD_ARGUMENT;
    try {
        std::unique_ptr<FBattery> answer(get_battery_status());
        if (!answer) return no_record();
        cv_battery filled{};
        filled.has_battery = as_int(answer->has_battery);
        filled.is_connected_to_ac = as_int(answer->is_connected_to_ac);
        filled.battery_percent = answer->battery_percent;
        deliver(battery, filled);
        return CV_OK;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

std::int32_t cv_get_cpu(cv_cpu* cpu) {
    if (!usable(cpu, CV_CPU_SIZE_V1)) return CV_BAD_ARGUMENT;
    try {
        // The record's answers without its set of flag words, which costs two
        // heap allocations per word: only their number is told.
        CpuInfoReader::Summary answer;
        if (!get_cpu_summary(answer)) return no_record();
        cv_cpu filled{};
        filled.physical_cores = answer.info.physical_cores;
        filled.logical_cores = answer.info.logical_cores;
        filled.flag_count = static_cast<std::int32_t>(answer.flag_count);
        bool whole =
            copy_text(filled.vendor_id, sizeof filled.vendor_id, answer.info.vendor_id.c_str());
        whole &=
            copy_text(filled.model_name, sizeof filled.model_name, answer.info.model_name.c_str());
        deliver(cpu, filled);
        return whole ? CV_OK : CV_TRUNCATED;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

std::int32_t cv_get_os(cv_os* os) {
    if (!usable(os, CV_OS_SIZE_V1)) return CV_BAD_ARGUMENT;
    try {
        std::unique_ptr<FOSVerInfo> answer(get_os_version());
        if (!answer) return no_record();
        cv_os filled{};
        filled.version = answer->version;
        bool whole = copy_text(filled.name, sizeof filled.name, answer->name.c_str());
        whole &= copy_text(filled.id, sizeof filled.id, answer->id.c_str());
        whole &= copy_text(filled.version_id, sizeof filled.version_id, answer->version_id.c_str());
        whole &= copy_text(filled.version_codename, sizeof filled.version_codename,
                           answer->version_codename.c_str());
        whole &=
            copy_text(filled.pretty_name, sizeof filled.pretty_name, answer->pretty_name.c_str());
        whole &= copy_text(filled.variant_id, sizeof filled.variant_id, answer->variant_id.c_str());
        deliver(os, filled);
        return whole ? CV_OK : CV_TRUNCATED;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

int cv_cpu_has_flag(const char* flag) {
    if (flag == nullptr) return 0;
    try {
        return get_cpu_has_flag(flag) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::size_t cv_cpu_flags(char* buffer, std::size_t size) {
    const bool writable = buffer != nullptr && size > 0;
    try {
        std::unique_ptr<FCPUInfo> answer(get_cpu_info());
        if (!answer) {
            if (writable) buffer[0] = '\0';
            return 0;
        }
        std::vector<const char*> flags = sorted_flags(*answer);
        return writable ? join_words(buffer, size, flags.data(), flags.size())
                        : join_words(nullptr, 0, flags.data(), flags.size());
    } catch (...) {
        if (writable) buffer[0] = '\0';
        return 0;
    }
}

std::int32_t cv_get_dock_signals(cv_dock_signals* signals) {
    if (!usable(signals, CV_DOCK_SIGNALS_SIZE_V1)) return CV_BAD_ARGUMENT;
    try {
        std::unique_ptr<FDockSignals> answer(get_dock_signals());
        if (!answer) return CV_NOT_INITIALISED;
        deliver_signals(*answer, signals);
        return CV_OK;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

std::int32_t cv_get_hardware(cv_hardware* hardware) {
    if (!usable(hardware, CV_HARDWARE_SIZE_V1)) return CV_BAD_ARGUMENT;
    try {
        std::unique_ptr<FHardware> answer(get_hardware_info());
        if (!answer) return CV_NOT_INITIALISED;
        cv_hardware filled{};
        filled.form_factor = static_cast<std::int32_t>(answer->form_factor);
        filled.known = as_int(answer->known);
        bool whole = copy_text(filled.vendor, sizeof filled.vendor, answer->vendor.c_str());
        whole &= copy_text(filled.model, sizeof filled.model, answer->model.c_str());
        filled.controller_vendor_id = answer->controller_vendor_id;
        filled.controller_product_id = answer->controller_product_id;
        filled.panel_width = answer->panel_width;
        filled.panel_height = answer->panel_height;
        filled.panel_orientation = static_cast<std::int32_t>(answer->panel_orientation);
        filled.panel_refresh_hz = answer->panel_refresh_hz;
        filled.panel_width_mm = answer->panel_width_mm;
        filled.panel_height_mm = answer->panel_height_mm;
        filled.docked = as_int(answer->docked);
        deliver(hardware, filled);
        return whole ? CV_OK : CV_TRUNCATED;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

std::int32_t cv_get_controllers(cv_controllers* controllers) {
    if (!usable(controllers, CV_CONTROLLERS_SIZE_V1)) return CV_BAD_ARGUMENT;
    try {
        std::unique_ptr<FControllers> answer(get_controllers());
        if (!answer) return CV_NOT_INITIALISED;
        cv_controllers filled{};
        filled.count = answer->count;
        filled.prompts = static_cast<std::int32_t>(answer->prompts);
        for (std::size_t i = 0; i < answer->controllers.size() && i < CV_MAX_CONTROLLERS; ++i) {
            const FController& from = answer->controllers[i];
            cv_controller& to = filled.controllers[i];
            to.vendor_id = from.vendor_id;
            to.product_id = from.product_id;
            to.family = static_cast<std::int32_t>(from.family);
            to.bus = static_cast<std::int32_t>(from.bus);
            to.built_in = as_int(from.built_in);
        }
        deliver(controllers, filled);
        return CV_OK;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

std::size_t cv_machine_report(char* buffer, std::size_t size) {
    const bool writable = buffer != nullptr && size > 0;
    if (writable) buffer[0] = '\0';
    try {
        const FString report = get_machine_report();
        if (report.empty()) return 0;  // before cv_init()
        const std::size_t needed = report.size() + 1;
        if (writable && needed <= size) std::memcpy(buffer, report.c_str(), needed);
        return needed;
    } catch (...) {
        return 0;
    }
}

void cv_set_console_sink(cv_console_sink sink, void* context) {
    if (in_c_sink) return;
    try {
        std::lock_guard<Mutex> lock(sink_mutex);
        if (sink == nullptr) {
            set_console_sink(nullptr, nullptr);
            return;
        }
        SinkSlot& slot = sink_slots[next_sink_slot];
        slot.sink = sink;
        slot.context = context;
        set_console_sink(deliver_to_c_sink, &slot);
        next_sink_slot = 1 - next_sink_slot;
    } catch (...) {
        // Only the mutex can fail (std::system_error): the sink stays as it was.
    }
}

std::int32_t cv_watch_open(cv_watch** watch) {
    if (watch == nullptr) return CV_BAD_ARGUMENT;
    *watch = nullptr;
    try {
        auto open = std::make_shared<OpenWatch>();
        open->watch = DockWatch::open();
        if (!open->watch) return CV_NOT_INITIALISED;
        OpenWatches& all = open_watches();
        WatchHandle handle = 0;
        {
            std::lock_guard<Mutex> lock(all.mutex);
            open->generation = all.generation;
            handle = all.last_handle + HANDLE_STEP;
            all.by_handle.emplace(handle, std::move(open));
            all.last_handle = handle;
        }
        *watch = reinterpret_cast<cv_watch*>(handle);
        return CV_OK;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

int cv_watch_fd(const cv_watch* watch) {
    if (watch == nullptr) return -1;
    try {
        const std::shared_ptr<OpenWatch> open = find_watch(handle_of(watch));
        if (!open) return -1;
        std::lock_guard<Mutex> lock(open->checking);
        return open->watch ? open->watch->fd() : -1;
    } catch (...) {
        return -1;
    }
}

std::int32_t cv_watch_check(cv_watch* watch, cv_dock_signals* signals, int* changed) {
    if (watch == nullptr || changed == nullptr || !usable(signals, CV_DOCK_SIGNALS_SIZE_V1)) {
        return CV_BAD_ARGUMENT;
    }
    try {
        // The watch stays whole until this check ends, even when another
        // thread closes it meanwhile.
        const std::shared_ptr<OpenWatch> open = find_watch(handle_of(watch));
        if (!open) return CV_BAD_ARGUMENT;
        std::lock_guard<Mutex> lock(open->checking);
        if (!open->watch) return CV_UNAVAILABLE;
        FDockSignals latest;
        bool is_new = open->watch->check(latest);
        // Opened again after fork: the change is against what the caller
        // was last given.
        if (open->reopened) is_new = is_new || differ(open->last, latest);
        open->reopened = false;
        open->last = latest;
        deliver_signals(latest, signals);
        *changed = as_int(is_new);
        return CV_OK;
    } catch (...) {
        return CV_UNAVAILABLE;
    }
}

void cv_watch_close(cv_watch* watch) {
    if (watch == nullptr) return;
    std::shared_ptr<OpenWatch> closing;
    try {
        OpenWatches& all = open_watches();
        std::lock_guard<Mutex> lock(all.mutex);
        const auto found = all.by_handle.find(handle_of(watch));
        if (found == all.by_handle.end()) return;  // closed already, or never opened
        closing = std::move(found->second);
        all.by_handle.erase(found);
        if (closing->generation != all.generation) {
            all.left_by_parent.push_back(std::move(closing));
        }
    } catch (...) {
        return;  // only the lock can fail (std::system_error): the watch stays open
    }
    // The watch ends here, or when a check still running on another thread
    // returns.
}

}  // extern "C"
