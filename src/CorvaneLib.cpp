#include "CorvaneLib.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "Console.h"
#include "cpu/CpuQueries.h"
#include "dock/DockCriteria.h"
#include "hardware/Controllers.h"
#include "hardware/Hardware.h"
#include "platform/LibraryPlatform.h"
#include "system/FileReader.h"
#include "system/WineCheck.h"
#include "report/MachineReport.h"

namespace CorvaneLib {

std::shared_ptr<IPlatformUtilities> PlatformUtilities;

namespace {

const char* const NO_PLATFORM = "Failed to get platform utilities!\n";

// The object the queries forward to, null until CV_Init(). The queries read
// it rather than the exported pointer, which the static destructors end at
// exit while a host's thread may still be querying; what it points to is
// never destroyed (see IPlatformUtilities::GetInstance).
std::atomic<IPlatformUtilities*> platform_for_queries{nullptr};

// Its source (LibraryPlatform.h), chosen with it, once.
std::atomic<LibraryPlatform*> source_for_queries{nullptr};

// Hands a record to the host as a new object the host owns: moved out of
// a record made in this call for the caller alone (the library's own
// platform objects' records), copied where the platform object may keep
// it (a host's own class).
template <typename Record>
Record* hand_to_caller(const LibraryPlatform& source, std::shared_ptr<Record> record) {
    if (!record) return nullptr;
    if (source.records_are_new()) return new Record(std::move(*record));
    return new Record(*record);
}

// What the machine report says of where `source`'s answers came from.
MachineSource source_of(const LibraryPlatform& source) {
    MachineSource described;
    source.describe(described);
    return described;
}

// Every answer of the queries above, once, with their console texts kept out
// of the console, for the machine report.
MachineAnswers ask_everything(LibraryPlatform& source) {
    MachineAnswers answers;
    Console::Capture capture;
    answers.is_linux = get_is_linux();
    answers.is_wine = get_is_wine();
    answers.device.reset(get_device_info());
    answers.is_docked = get_is_docked();
    answers.battery.reset(get_battery_status());
    answers.cpu.reset(get_cpu_info());
    answers.os.reset(get_os_version());
    read_dock_signals(source, answers.dock);      // silent
    answers.hardware.reset(get_hardware_info());  // silent
    answers.controllers.reset(get_controllers());  // silent
    if (answers.cpu) {
        for (const FString& flag : answers.cpu->flags) answers.flags.push_back(flag.view());
        std::sort(answers.flags.begin(), answers.flags.end());
    }
    answers.texts = capture.texts();
    answers.texts_lost = capture.lost_any();
    return answers;
}

}  // namespace

IPlatformUtilities* initialised_platform() {
    return platform_for_queries.load(std::memory_order_acquire);
}

LibraryPlatform* initialised_source() { return source_for_queries.load(std::memory_order_acquire); }

bool library_initialised() { return initialised_platform() != nullptr; }

FString version::ToString() { return FString(CORVANE_VERSION_STRING); }

bool CV_Init() {
    // The text of version::ToString(), without building it.
    Console::out("Corvane V" CORVANE_VERSION_STRING " ready\n");

    // The exported pointer is written here once, never again, so that other
    // threads may read it without a lock. A function-local static is set up
    // once, other threads waiting for it; should allocation throw, a later
    // call tries again. (std::call_once would ask for pthread_once, whose
    // symbol glibc 2.34 renewed: the library keeps to glibc 2.17.)
    static const bool set_up = [] {
        PlatformUtilities = IPlatformUtilities::GetInstance();
        // Where the queries' facts come from, chosen here once: the queries
        // never ask which object it is.
        source_for_queries.store(&source_for(*PlatformUtilities), std::memory_order_release);
        platform_for_queries.store(PlatformUtilities.get(), std::memory_order_release);
        return true;
    }();
    (void)set_up;
    return initialised_platform() != nullptr;
}

bool get_is_wine() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return false;
    }
    return platform->is_running_under_wine();
}

bool get_is_linux() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return false;
    }
    return platform->is_linux();
}

bool get_is_docked() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return false;
    }
    return platform->is_docked();
}

FCPUInfo* get_cpu_info() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return nullptr;
    }
    return hand_to_caller(*initialised_source(), platform->get_cpu_info());
}

bool get_cpu_summary(CpuInfoReader::Summary& summary) {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return false;
    }
    if (const std::string* root = initialised_source()->linux_root()) {
        CpuInfoReader::read_summary(*root, summary);
        return true;
    }
    std::shared_ptr<FCPUInfo> record = platform->get_cpu_info();
    if (!record) return false;
    summary.info.vendor_id = record->vendor_id;
    summary.info.model_name = record->model_name;
    summary.info.physical_cores = record->physical_cores;
    summary.info.logical_cores = record->logical_cores;
    summary.flag_count = record->flags.size();
    return true;
}

bool get_cpu_has_flag(const char* flag) {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return false;
    }
    // As FString(flag) holds it: up to its terminator.
    const std::string_view wanted(flag);
    if (const std::string* root = initialised_source()->linux_root()) {
        return CpuInfoReader::read_has_flag(*root, wanted);
    }
    std::shared_ptr<FCPUInfo> record = platform->get_cpu_info();
    return record && record->flags.count(FString(flag)) > 0;
}

FDevice* get_device_info() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return nullptr;
    }
    return hand_to_caller(*initialised_source(), platform->get_device());
}

FOSVerInfo* get_os_version() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return nullptr;
    }
    return hand_to_caller(*initialised_source(), platform->get_os_version());
}

FBattery* get_battery_status() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) {
        Console::out(NO_PLATFORM);
        return nullptr;
    }
    return hand_to_caller(*initialised_source(), platform->get_battery_status());
}

FDockSignals* get_dock_signals() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) return nullptr;  // silent, unlike the other queries
    auto signals = std::make_unique<FDockSignals>();
    read_dock_signals(*initialised_source(), *signals);
    return signals.release();
}

FHardware* get_hardware_info() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) return nullptr;  // silent, as get_dock_signals()
    auto record = std::make_unique<FHardware>();
    Hardware::read(*initialised_source(), *record);
    return record.release();
}

FControllers* get_controllers() {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) return nullptr;  // silent, as get_hardware_info()
    auto record = std::make_unique<FControllers>();
    Controllers::read(*initialised_source(), *record);
    return record.release();
}

FString get_machine_report() {
    // Silent before CV_Init() too: the report is the one query that never
    // writes to the console.
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) return FString();
    // One reading of the machine for every answer and every file the report
    // shows: each file opened once, each directory listed once, and the
    // files shown the very bytes the answers were read from.
    ReadOnce once;
    LibraryPlatform& source = *initialised_source();
    return FString(MachineReport::build(ask_everything(source), source_of(source)));
}

}  // namespace CorvaneLib
