#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "dock/DockWatchReader.h"
#include "FDockSignals.h"
#include "system/DeviceEvents.h"

namespace CorvaneLib {

// The rules of one dock watch (DockWatch.h), with what it needs handed in:
// the device events (DeviceEvents::open(), or none), a clock, and the
// reading of the signals. DockWatch passes the real ones; tests pass their
// own.
//
// - With events, a check reads again, on its caller's thread, after an
//   event of the dock's devices, and then every SETTLE_INTERVAL_MS for
//   SETTLE_WINDOW_MS: turning an output on after a hotplug (a modeset, which
//   flips a connector's `enabled`) sends no event of its own. While nothing
//   happens and no such window is open, a check is one recvfrom().
// - Without events, or where they may never arrive (a namespace it cannot
//   tell), or once the socket failed, a reader thread (DockWatchReader) reads
//   every FALLBACK_INTERVAL_MS and a check takes its latest reading; where no
//   thread can be had, the check itself reads on that clock.
class DockWatchState {
public:
    using Clock = std::int64_t (*)();                // monotonic milliseconds
    using Reader = bool (*)(FDockSignals& signals);  // false: no reading made

    // Without events, a reading this old is made again.
    static constexpr std::int64_t FALLBACK_INTERVAL_MS = 2000;
    // After an event: a reading this often, for this long.
    static constexpr std::int64_t SETTLE_INTERVAL_MS = 1000;
    static constexpr std::int64_t SETTLE_WINDOW_MS = 10000;

    // Where the clock's readings are made: on a thread of their own, or (the
    // fallback when no thread can be had, and for tests of the rules with
    // their own clock) in the checks.
    enum class ClockReadings { ON_READER_THREAD, IN_CHECKS };

    // `first` is the reading made when the watch opened.
    DockWatchState(DeviceEvents events, Clock clock, Reader read, const FDockSignals& first,
                   ClockReadings clock_readings = ClockReadings::ON_READER_THREAD);

    DockWatchState(const DockWatchState&) = delete;
    DockWatchState& operator=(const DockWatchState&) = delete;

    int fd() const { return events_.fd(); }

    // Whether the clock's readings are made on a reader thread now.
    bool has_reader_thread() const { return reader_ != nullptr; }

    // See DockWatch::check.
    bool check(FDockSignals& signals);

private:
    // Readings by the clock from now on: on a reader thread where one can be
    // had (ClockReadings allowing), else in the checks.
    void go_by_the_clock(std::int64_t now);

    // Makes a reading now, on this thread.
    void read_now();

    // Takes `fresh`, numbered `number`, as the latest unless a newer one is.
    void take(const FDockSignals& fresh, std::uint64_t number);

    // Sets the timer of the events' descriptor to the next time a check is
    // due, or stops it.
    void wake_for_next(std::int64_t now);

    // True when the two readings differ in a criterion or in the judgement.
    static bool differ(const FDockSignals& a, const FDockSignals& b);

    DeviceEvents events_;
    Clock clock_;
    Reader read_;
    ClockReadings clock_readings_;
    FDockSignals latest_;
    std::uint64_t latest_number_ = 0;  // the opening's reading is number 0

    // Within one check: whether it took a new reading, and the latest before.
    bool took_ = false;
    FDockSignals before_;

    std::int64_t settle_next_ = 0;   // the next settling reading; 0: no window open
    std::int64_t settle_until_ = 0;  // the window's end
    bool clock_in_checks_ = false;   // the checks read by the clock
    std::int64_t clock_next_ = 0;    // the next reading in the checks, or the next wake

    std::atomic<std::uint64_t> numbers_{1};
    std::unique_ptr<DockWatchReader> reader_;  // after numbers_, which it uses
};

}  // namespace CorvaneLib
