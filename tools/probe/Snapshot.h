#pragma once

#include <CorvaneLib/CorvaneLib.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime.h"

// One criterion of the dock score: its answer on this machine and its weight.
struct DockCriterion {
    const char* name;  // e.g. "external monitor"
    int weight;
    bool answer;
};

// The dock score, asked criterion by criterion through the platform object,
// beside the library's own answer. get_is_docked() also needs a Steam Deck.
struct DockScore {
    static constexpr int THRESHOLD = 9;
    std::vector<DockCriterion> criteria;  // empty when there is no platform object
    int score = 0;                        // the weights of the criteria that hold
};

// Every answer the library gives a host, gathered in one go.
struct Snapshot {
    std::string version;
    bool is_linux = false;
    bool is_wine = false;
    bool is_docked = false;
    DockScore dock;
    std::unique_ptr<CorvaneLib::FDevice> device;  // null when not available
    std::unique_ptr<CorvaneLib::FBattery> battery;
    std::unique_ptr<CorvaneLib::FCPUInfo> cpu;
    std::unique_ptr<CorvaneLib::FOSVerInfo> os;
    std::vector<std::string> sorted_flags;  // cpu->flags in byte order
    Runtime runtime;                        // the container, read by the probe itself
};

// Asks the library every query. CV_Init() must have been called.
Snapshot take_snapshot();
