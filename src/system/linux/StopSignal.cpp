/*
 * A stop flag a thread can sleep on, kept in an eventfd. give() raises its count, which makes the
 * descriptor readable and ends the poll in wait_for(). Nothing lowers the count, so later waits
 * return true at once.
 */
#include "system/StopSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace CorvaneLib {

StopSignal::StopSignal() {
    const int saved_errno = errno;
    handle_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    errno = saved_errno;
}

StopSignal::~StopSignal() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool StopSignal::ready() const { return handle_ >= 0; }

bool StopSignal::wait_for(std::int64_t ms) {
    const int saved_errno = errno;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool given = false;
    for (;;) {
        // Measured afresh against a fixed deadline, so signals don't prolong the wait: 100 ms
        // interrupted after 30 leaves about 70.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        // poll skips a negative descriptor, so without an eventfd this just sleeps out the time
        // and returns false.
        pollfd wait{static_cast<int>(handle_), POLLIN, 0};
        const int ready = ::poll(&wait, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready > 0) {
            given = true;  // never read back: it stays given
            break;
        }
        if (ready == 0 || errno != EINTR) break;  // the time is up (or poll failed)
    }
    errno = saved_errno;
    return given;
}

void StopSignal::give() {
    const int saved_errno = errno;
    const std::uint64_t one = 1;
    // An eventfd takes exactly eight bytes. If the count is full, the non-blocking write fails,
    // but the descriptor is already readable.
    ssize_t ignored = ::write(static_cast<int>(handle_), &one, sizeof one);
    (void)ignored;
    errno = saved_errno;
}

}  // namespace CorvaneLib
