#include "DockWatchState.h"

#include "Platform/DeviceEvents.h"

namespace CorvaneLib {

DockWatchState::DockWatchState(int events_fd, Clock clock, Reader read, const FDockSignals& first)
    : events_fd_(events_fd), clock_(clock), read_(read), latest_(first) {
    if (events_fd_ < 0) read_at_ = clock_();
}

DockWatchState::~DockWatchState() { DeviceEvents::close(events_fd_); }

bool DockWatchState::check(FDockSignals& signals) {
    bool read_again = false;
    if (events_fd_ >= 0) {
        read_again = DeviceEvents::drain(events_fd_);
    } else {
        const std::int64_t now = clock_();
        if (now - read_at_ >= FALLBACK_INTERVAL_MS) {
            read_at_ = now;
            read_again = true;
        }
    }

    bool changed = false;
    if (read_again) {
        FDockSignals fresh;
        if (read_(fresh)) {
            changed = differ(fresh, latest_);
            latest_ = fresh;
        }
    }
    signals = latest_;
    return changed;
}

bool DockWatchState::differ(const FDockSignals& a, const FDockSignals& b) {
    if (a.docked != b.docked) return true;
    for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
        if (a.criteria[i].holds != b.criteria[i].holds) return true;
    }
    return false;
}

}  // namespace CorvaneLib
