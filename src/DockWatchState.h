#pragma once

#include <cstdint>

#include "FDockSignals.h"

namespace CorvaneLib {

// The rules of one dock watch (DockWatch.h), with what it needs handed in:
// the descriptor of device events (DeviceEvents::open(), or -1), a clock,
// and the reading of the signals. DockWatch passes the real ones; tests pass
// their own clock and reading.
class DockWatchState {
public:
    using Clock = std::int64_t (*)();                // monotonic milliseconds
    using Reader = bool (*)(FDockSignals& signals);  // false: no reading made

    // Without events, a reading this old is made again.
    static constexpr std::int64_t FALLBACK_INTERVAL_MS = 2000;

    // Takes `events_fd` (closed with the state); `first` is the reading made
    // when the watch opened.
    DockWatchState(int events_fd, Clock clock, Reader read, const FDockSignals& first);
    ~DockWatchState();

    DockWatchState(const DockWatchState&) = delete;
    DockWatchState& operator=(const DockWatchState&) = delete;

    int fd() const { return events_fd_; }

    // See DockWatch::check.
    bool check(FDockSignals& signals);

private:
    // True when the two readings differ in a criterion or in the judgement.
    static bool differ(const FDockSignals& a, const FDockSignals& b);

    int events_fd_;
    Clock clock_;
    Reader read_;
    FDockSignals latest_;
    std::int64_t read_at_ = 0;  // clock_ at the latest reading, without events
};

}  // namespace CorvaneLib
