/*
 * Takes dock readings on a background thread and hands the latest one to a polling caller. Each
 * pass draws a number, reads without the lock, then publishes signals and number together under
 * the mutex. The caller compares numbers first and locks only for something newer.
 */
#include "dock/DockWatchReader.h"

#include <system_error>

namespace CorvaneLib {

DockWatchReader::DockWatchReader(Reader read, std::int64_t interval_ms,
                                 std::atomic<std::uint64_t>& numbers)
    : read_(read), interval_ms_(interval_ms), numbers_(numbers) {
    if (!stop_.ready()) {
        throw std::system_error(std::make_error_code(std::errc::too_many_files_open));
    }
    thread_ = Thread([this] { run(); });
}

DockWatchReader::~DockWatchReader() {
    // The signal has to come before the join, since run() loops until it is given.
    stop_.give();
    thread_.join();
}

void DockWatchReader::run() {
    while (!stop_.wait_for(interval_ms_)) {
        const std::uint64_t number = numbers_.fetch_add(1, std::memory_order_relaxed);
        // Nothing may leave the thread: out of memory, this reading is
        // skipped and the next one tried.
        try {
            FDockSignals fresh;
            if (!read_(fresh)) continue;
            std::lock_guard<Mutex> hold(published_mutex_);
            published_ = fresh;
            published_number_.store(number, std::memory_order_release);
        } catch (...) {
        }
    }
}

std::uint64_t DockWatchReader::take_newer(std::uint64_t after, FDockSignals& signals) {
    if (published_number_.load(std::memory_order_acquire) <= after) return 0;
    std::lock_guard<Mutex> hold(published_mutex_);
    signals = published_;
    // Loaded again under the lock so the number matches the copied signals: if 5 was seen above
    // and 6 was published meanwhile, 6 is returned.
    return published_number_.load(std::memory_order_relaxed);
}

}  // namespace CorvaneLib
