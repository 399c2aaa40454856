#pragma once

#include <cstdint>
#include <mutex>

#include "system/Mutex.h"

namespace CorvaneLib {

// The kernel's announcements of device changes (a connector's hotplug, a
// charger, a keyboard plugged in), where the system has them: one
// implementation per system, chosen when the library is built. Linux
// (linux/DeviceEvents.cpp) listens on a netlink socket of the kernel's
// uevents; Windows (win32/DeviceEvents.cpp), and a Linux sandbox that refuses
// the socket, have none. Beside the socket it holds a timer, so that the one
// descriptor a host waits on also wakes it for the readings a dock watch
// makes by the clock. Nothing here prints or throws.
class DeviceEvents {
public:
    // How sure it is that the machine's device events reach the socket.
    enum class Reach {
        NONE,    // no socket
        SURE,    // its network namespace belongs to the machine's first user namespace
        UNSURE,  // a socket, but in a namespace it cannot tell: it may never hear one
    };

    // What drain() found.
    enum class Drained {
        NOTHING,  // nothing of the dock (or no socket)
        DOCK,     // an event that concerns a dock criterion, or events lost
        FAILED,   // the socket failed: it is closed, and hears nothing more
    };

    // None: no socket, no descriptor.
    DeviceEvents() = default;

    // The kernel's uevent broadcast (NETLINK_KOBJECT_UEVENT, group 1), or
    // none where no such socket can be had or the kernel's events surely
    // never reach it (a sandbox's own network namespace).
    static DeviceEvents open();

    // Over `socket`, taken: for tests, which pass a datagram socket of their
    // own (whose messages, having no netlink sender, count as the kernel's)
    // or a descriptor that is no socket at all (every drain fails).
    static DeviceEvents adopt(int socket, Reach reach);

    DeviceEvents(DeviceEvents&& other) noexcept;
    DeviceEvents& operator=(DeviceEvents&& other) noexcept;
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;
    ~DeviceEvents();

    Reach reach() const { return reach_; }

    // Whether the socket is still there (not failed).
    bool listening() const { return socket_ >= 0; }

    // A descriptor that becomes readable when an event has arrived or the
    // time given to wake_in() has come; -1 without a socket. It stays the
    // same, and valid, after the socket failed.
    int fd() const { return wait_fd_; }

    // Takes every event waiting on the socket without blocking. One system
    // call when nothing is waiting. Messages not sent by the kernel are
    // ignored.
    Drained drain();

    // Makes fd() readable `ms` milliseconds from now (at least 1), replacing
    // any earlier time; stop_waking() takes it back. Either also ends a
    // readability the timer gave. One system call; nothing without fd().
    void wake_in(std::int64_t ms);
    void stop_waking();

    // Events made before a fork() are the parent's too in the child (an
    // event goes to whichever process drains first), and whatever thread
    // the parent ran beside them is not in the child. fork_generation()
    // tells them apart: the forks that came between the first call of it
    // and this process, 0 in the process that first called it, one more in
    // each child. fork_lock() is held by every fork() from then on, so that
    // what it guards is whole in a child.
    static std::uint64_t fork_generation();
    static Mutex& fork_lock();

private:
    DeviceEvents(int socket, Reach reach);
    void close_all();

    int socket_ = -1;
    int timer_ = -1;
    int wait_fd_ = -1;  // holds socket_ and timer_
    Reach reach_ = Reach::NONE;
};

}  // namespace CorvaneLib
