#include "dock/DockWatchState.h"

#include <system_error>
#include <utility>

namespace CorvaneLib {

DockWatchState::DockWatchState(DeviceEvents events, Clock clock, Reader read,
                               const FDockSignals& first, ClockReadings clock_readings)
    : events_(std::move(events)),
      clock_(clock),
      read_(read),
      clock_readings_(clock_readings),
      latest_(first) {
    // Events that surely reach this process need no clock; any others
    // might never come.
    if (events_.reach() != DeviceEvents::Reach::SURE) go_by_the_clock(clock_());
}

void DockWatchState::go_by_the_clock(std::int64_t now) {
    if (reader_ || clock_in_checks_) return;
    if (clock_readings_ == ClockReadings::ON_READER_THREAD) {
        try {
            reader_ = std::make_unique<DockWatchReader>(read_, FALLBACK_INTERVAL_MS, numbers_);
        } catch (const std::system_error&) {
            // No thread to be had: the checks read by the clock themselves.
        }
    }
    clock_in_checks_ = reader_ == nullptr;
    // With a descriptor, the host that waits on it is woken on the same
    // clock, to take the reader's readings too; without one, a check only
    // looks for the reader's latest.
    if (clock_in_checks_ || events_.fd() >= 0) {
        clock_next_ = now + FALLBACK_INTERVAL_MS;
        wake_for_next(now);
    }
}

bool DockWatchState::check(FDockSignals& signals) {
    took_ = false;
    switch (events_.drain()) {
        case DeviceEvents::Drained::NOTHING:
            break;
        case DeviceEvents::Drained::DOCK:
        case DeviceEvents::Drained::FAILED: {
            read_now();
            const std::int64_t now = clock_();
            if (!events_.listening()) go_by_the_clock(now);
            // The first reading after an event may come before the change
            // it announced is complete (an output turned on after its
            // hotplug sends no event): read on a short clock for a while.
            settle_next_ = now + SETTLE_INTERVAL_MS;
            settle_until_ = now + SETTLE_WINDOW_MS;
            wake_for_next(now);
            break;
        }
    }

    // The clocks are looked at only while one runs: an idle watch with
    // events makes no other call than drain()'s.
    if (settle_next_ != 0 || clock_next_ != 0) {
        const std::int64_t now = clock_();
        bool due = false, read = false;
        if (settle_next_ != 0 && now >= settle_next_) {
            due = read = true;
            read_now();
            settle_next_ = now >= settle_until_ ? 0 : now + SETTLE_INTERVAL_MS;
        }
        if (clock_next_ != 0 && now >= clock_next_) {
            due = true;
            if (clock_in_checks_ && !read) read_now();  // one reading serves both clocks
            clock_next_ = now + FALLBACK_INTERVAL_MS;
        }
        if (due) wake_for_next(now);
    }

    if (reader_) {
        FDockSignals fresh;
        const std::uint64_t number = reader_->take_newer(latest_number_, fresh);
        if (number != 0) take(fresh, number);
    }

    signals = latest_;
    return took_ && differ(before_, latest_);
}

void DockWatchState::read_now() {
    const std::uint64_t number = numbers_.fetch_add(1, std::memory_order_relaxed);
    FDockSignals fresh;
    if (read_(fresh)) take(fresh, number);
}

void DockWatchState::take(const FDockSignals& fresh, std::uint64_t number) {
    if (number < latest_number_) return;  // begun before the latest: older news
    if (!took_) {
        before_ = latest_;
        took_ = true;
    }
    latest_ = fresh;
    latest_number_ = number;
}

void DockWatchState::wake_for_next(std::int64_t now) {
    std::int64_t next = 0;
    for (const std::int64_t at : {settle_next_, clock_next_}) {
        if (at != 0 && (next == 0 || at < next)) next = at;
    }
    if (next == 0) {
        events_.stop_waking();
    } else {
        events_.wake_in(next - now);
    }
}

bool DockWatchState::differ(const FDockSignals& a, const FDockSignals& b) {
    if (a.docked != b.docked) return true;
    for (std::size_t i = 0; i < DOCK_CRITERION_COUNT; ++i) {
        if (a.criteria[i].holds != b.criteria[i].holds) return true;
    }
    return false;
}

}  // namespace CorvaneLib
