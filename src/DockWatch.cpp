#include "DockWatch.h"

#include <chrono>

#include "DockWatchState.h"
#include "LibraryPlatform.h"
#include "Platform/DeviceEvents.h"

namespace CorvaneLib {

namespace {

std::int64_t steady_milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool read_signals(FDockSignals& signals) {
    IPlatformUtilities* platform = initialised_platform();
    if (platform == nullptr) return false;
    read_dock_signals(*platform, signals);
    return true;
}

}  // namespace

std::unique_ptr<DockWatch> DockWatch::open() {
    // Before CV_Init() nothing is opened or read.
    if (!library_initialised()) return nullptr;
    // The socket comes first, so that an event during the first reading is
    // waiting for the first check rather than lost.
    DeviceEvents events = DeviceEvents::open();
    FDockSignals first;
    if (!read_signals(first)) return nullptr;
    std::unique_ptr<DockWatch> watch(new DockWatch());
    watch->state_ = std::make_unique<DockWatchState>(std::move(events), steady_milliseconds,
                                                     read_signals, first);
    return watch;
}

DockWatch::~DockWatch() = default;

int DockWatch::fd() const { return state_->fd(); }

bool DockWatch::check(FDockSignals& signals) { return state_->check(signals); }

}  // namespace CorvaneLib
