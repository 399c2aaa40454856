#pragma once

#include <CorvaneLib/CorvaneLib.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime.h"

// Every answer the library gives a host, gathered in one go.
struct Snapshot {
    std::string version;
    bool is_linux = false;
    bool is_wine = false;
    bool is_docked = false;                          // get_is_docked()
    std::unique_ptr<CorvaneLib::FDockSignals> dock;  // null before CV_Init()
    std::unique_ptr<CorvaneLib::FDevice> device;     // null when not available
    std::unique_ptr<CorvaneLib::FBattery> battery;
    std::unique_ptr<CorvaneLib::FCPUInfo> cpu;
    std::unique_ptr<CorvaneLib::FOSVerInfo> os;
    std::unique_ptr<CorvaneLib::FHardware> hardware;  // null before CV_Init()
    std::unique_ptr<CorvaneLib::FControllers> controllers;  // null before CV_Init()
    std::vector<std::string> sorted_flags;  // cpu->flags in byte order
    Runtime runtime;  // the container: not the library's, set by the probe (read_runtime)
};

// Asks the library every query. CV_Init() must have been called.
Snapshot take_snapshot();
