#pragma once

#include <atomic>
#include <cstdint>

#include "FDockSignals.h"
#include "system/Mutex.h"
#include "system/StopSignal.h"
#include "system/Thread.h"

namespace CorvaneLib {

// The thread of a dock watch that goes by the clock: it makes a reading
// every `interval_ms` (counted from the end of the one before) and
// publishes the latest, so that the game's own thread only compares and
// copies. Under Wine a reading costs milliseconds (every file opened is a
// round trip to the wineserver); here it never lands on the game's frame.
//
// Each reading is numbered from the watch's counter when it starts, as the
// readings the watch makes itself are, so that an older reading published
// late is told apart from a newer one.
class DockWatchReader {
public:
    using Reader = bool (*)(FDockSignals& signals);  // false: no reading made

    // Starts the thread. Throws std::system_error when no thread (or no
    // stop signal) can be had, std::bad_alloc when out of memory.
    DockWatchReader(Reader read, std::int64_t interval_ms, std::atomic<std::uint64_t>& numbers);

    // Stops the thread and joins it: at once while it waits, else when the
    // reading in progress ends. Any thread may destroy it.
    ~DockWatchReader();

    DockWatchReader(const DockWatchReader&) = delete;
    DockWatchReader& operator=(const DockWatchReader&) = delete;

    // When a reading numbered above `after` has been published: copies it
    // to `signals` and returns its number; else 0 (`signals` untouched).
    // While none is new this is one atomic load; the lock it takes else is
    // held by the thread only to copy a finished reading in, never while
    // reading.
    std::uint64_t take_newer(std::uint64_t after, FDockSignals& signals);

private:
    void run();

    Reader read_;
    std::int64_t interval_ms_;
    std::atomic<std::uint64_t>& numbers_;
    StopSignal stop_;
    Mutex published_mutex_;
    FDockSignals published_;
    std::atomic<std::uint64_t> published_number_{0};
    Thread thread_;  // last: started once the rest is ready
};

}  // namespace CorvaneLib
