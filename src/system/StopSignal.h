#pragma once

#include <cstdint>

namespace CorvaneLib {

// A signal one thread sleeps on, for a time at most, and another gives: a
// dock watch's reader thread waits on it between readings, and closing the
// watch wakes it at once. One implementation per system (linux/: an eventfd
// and poll; win32/: an event object), since the standard library's timed
// waits ask glibc for pthread_cond_clockwait (2.30), beyond the baseline.
class StopSignal {
public:
    // ready() is false when the system had no descriptor or handle to give.
    StopSignal();
    ~StopSignal();

    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    bool ready() const;

    // Waits until the signal is given or `ms` milliseconds have passed: true
    // when given (then at once, every time after).
    bool wait_for(std::int64_t ms);

    // Gives the signal; safe from any thread, also while another waits.
    void give();

private:
    std::intptr_t handle_;  // the eventfd, or the event's HANDLE
};

}  // namespace CorvaneLib
