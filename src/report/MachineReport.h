#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Console.h"
#include "FBattery.h"
#include "FCPUInfo.h"
#include "FControllers.h"
#include "FDevice.h"
#include "FDockSignals.h"
#include "FHardware.h"
#include "FOSVerInfo.h"

namespace CorvaneLib {

// Every answer of the library's queries, asked once, with the texts they
// produced: what a machine report shows of them.
struct MachineAnswers {
    bool is_linux = false;
    bool is_wine = false;
    bool is_docked = false;
    std::unique_ptr<FDevice> device;
    std::unique_ptr<FBattery> battery;
    std::unique_ptr<FCPUInfo> cpu;
    std::unique_ptr<FOSVerInfo> os;
    std::vector<std::string_view> flags;  // sorted: the words of `cpu`
    FDockSignals dock;
    std::unique_ptr<FHardware> hardware;
    std::unique_ptr<FControllers> controllers;
    std::vector<Console::Capture::Text> texts;
    bool texts_lost = false;
};

// Where the answers came from, as the platform object that gave them says.
struct MachineSource {
    bool linux_files = true;  // false where the Windows API answers: no file is read
    std::string root;         // below which its files are read again
    std::string answered_by;  // "linux", "linux via Z:", "windows"
    const std::string* replayed_kernel_release = nullptr;  // null: the running kernel's
};

// The machine report (get_machine_report): one JSON text, format 1, with
// every answer the library gives on this machine, the console texts those
// answers produced, and the files it read to give them.
class MachineReport {
public:
    // The report never holds more bytes than this.
    static constexpr std::size_t MOST_BYTES = 1024 * 1024;

    // The report of `answers`, with the files of the machine they were read
    // from, below `source.root`. Throws nothing but std::bad_alloc.
    static std::string build(const MachineAnswers& answers, const MachineSource& source);
};

}  // namespace CorvaneLib
