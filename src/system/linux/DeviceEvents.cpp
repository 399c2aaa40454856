#include "system/DeviceEvents.h"

#include <fcntl.h>
#include <pthread.h>
#include <linux/netlink.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "system/linux/LinuxCalls.h"
#include "system/UeventMessage.h"

namespace CorvaneLib {

namespace {

// The kernel's messages are at most 2048 bytes (its uevent buffer).
constexpr std::size_t MESSAGE_BUFFER = 8192;

// A storm of events ends a check after this many; the rest wait, and keep
// the descriptor readable, for the next check.
constexpr int MESSAGES_PER_DRAIN = 4096;

// The ioctl request on namespace files of <linux/nsfs.h> (Linux 4.9) that
// gives the user namespace owning a namespace.
constexpr unsigned long NS_IO = 0xb7;
constexpr unsigned long GET_OWNER_USER_NAMESPACE = (NS_IO << 8) | 0x1;  // NS_GET_USERNS

// The inode number the kernel gives the machine's first user namespace
// (PROC_USER_INIT_INO of <linux/proc_ns.h>, fixed since Linux 3.8); every
// other namespace's is allocated from 0xF0000000 up.
constexpr ino_t FIRST_USER_NAMESPACE_INODE = 0xEFFFFFFDU;

// The kernel hands its device events only to the network namespaces owned
// by the machine's first user namespace. In any other, such as a sandbox's
// without network access (Flatpak's), the socket opens but never hears one.
// The owner's inode number proves which it is. The owner is hidden from a
// process in a nested user namespace when it is an ancestor of that one
// (a sandbox sharing its parent's network): that may be the first or not.
DeviceEvents::Reach reach_of_this_namespace() {
    const int net = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (net < 0) return DeviceEvents::Reach::UNSURE;
    const int owner = ::ioctl(net, GET_OWNER_USER_NAMESPACE);
    ::close(net);
    if (owner < 0) return DeviceEvents::Reach::UNSURE;  // hidden, or a kernel without the request
    struct stat info {};
    const bool known = LinuxCalls::fstat(owner, &info) == 0;
    ::close(owner);
    if (!known) return DeviceEvents::Reach::UNSURE;
    return info.st_ino == FIRST_USER_NAMESPACE_INODE ? DeviceEvents::Reach::SURE
                                                     : DeviceEvents::Reach::NONE;
}

// The uevent socket, or -1.
int open_socket() {
    const int fd =
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;  // the kernel's own events (udev's are group 2)
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool watch_for_input(int wait_fd, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return ::epoll_ctl(wait_fd, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

DeviceEvents DeviceEvents::open() {
    const int saved_errno = errno;
    DeviceEvents events;
    const int socket = open_socket();
    if (socket >= 0) {
        const Reach reach = reach_of_this_namespace();
        if (reach == Reach::NONE) {
            ::close(socket);
        } else {
            events = DeviceEvents(socket, reach);
        }
    }
    errno = saved_errno;
    return events;
}

DeviceEvents DeviceEvents::adopt(int socket, Reach reach) {
    const int saved_errno = errno;
    DeviceEvents events(socket, reach);
    errno = saved_errno;
    return events;
}

// The socket and a timer, both in one epoll descriptor for the host; without
// either of those, no events at all.
DeviceEvents::DeviceEvents(int socket, Reach reach) : socket_(socket), reach_(reach) {
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    wait_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (socket_ < 0 || timer_ < 0 || wait_fd_ < 0 || !watch_for_input(wait_fd_, socket_) ||
        !watch_for_input(wait_fd_, timer_)) {
        close_all();
    }
}

DeviceEvents::DeviceEvents(DeviceEvents&& other) noexcept { *this = std::move(other); }

DeviceEvents& DeviceEvents::operator=(DeviceEvents&& other) noexcept {
    if (this != &other) {
        close_all();
        socket_ = other.socket_;
        timer_ = other.timer_;
        wait_fd_ = other.wait_fd_;
        reach_ = other.reach_;
        other.socket_ = other.timer_ = other.wait_fd_ = -1;
        other.reach_ = Reach::NONE;
    }
    return *this;
}

DeviceEvents::~DeviceEvents() { close_all(); }

namespace {
std::atomic<std::uint64_t> forks{0};

// Made once, never destroyed: a fork() may come while statics end.
Mutex& the_fork_lock() {
    static Mutex* const lock = new Mutex;
    return *lock;
}

// Registers the handlers each fork() runs from now on: the lock is taken
// before, given back after, and each child counts one more fork.
bool count_forks() {
    the_fork_lock();
    return ::pthread_atfork([] { the_fork_lock().lock(); }, [] { the_fork_lock().unlock(); },
                            [] {
                                forks.fetch_add(1, std::memory_order_relaxed);
                                the_fork_lock().unlock();
                            }) == 0;
}
}  // namespace

std::uint64_t DeviceEvents::fork_generation() {
    static const bool counting = count_forks();
    static_cast<void>(counting);
    return forks.load(std::memory_order_relaxed);
}

Mutex& DeviceEvents::fork_lock() {
    fork_generation();  // the handlers registered first
    return the_fork_lock();
}

void DeviceEvents::close_all() {
    for (int* fd : {&socket_, &timer_, &wait_fd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    reach_ = Reach::NONE;
}

DeviceEvents::Drained DeviceEvents::drain() {
    if (socket_ < 0) return Drained::NOTHING;
    const int saved_errno = errno;
    Drained found = Drained::NOTHING;
    char buffer[MESSAGE_BUFFER];
    for (int taken = 0; taken < MESSAGES_PER_DRAIN; ++taken) {
        sockaddr_nl sender{};
        socklen_t sender_size = sizeof sender;
        // MSG_TRUNC: the message's whole length, even when it did not fit.
        const ssize_t size = ::recvfrom(socket_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&sender), &sender_size);
        if (size < 0) {
            if (errno == EINTR) continue;
            // The socket's queue overflowed: events were dropped.
            if (errno == ENOBUFS) {
                found = Drained::DOCK;
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;  // nothing more waiting
            // Anything else will fail again: the socket is given up (out of
            // the epoll set with its closing), the timer stays.
            ::close(socket_);
            socket_ = -1;
            found = Drained::FAILED;
            break;
        }
        if (sender.nl_pid != 0) continue;                      // not the kernel
        if (found != Drained::NOTHING) continue;               // decided: the rest only need taking
        if (static_cast<std::size_t>(size) > sizeof buffer ||  // cut: SUBSYSTEM may be past the end
            UeventMessage::concerns_dock(
                std::string_view(buffer, static_cast<std::size_t>(size)))) {
            found = Drained::DOCK;
        }
    }
    errno = saved_errno;
    return found;
}

void DeviceEvents::wake_in(std::int64_t ms) {
    if (timer_ < 0) return;
    if (ms < 1) ms = 1;  // a zero time would disarm the timer
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    const int saved_errno = errno;
    ::timerfd_settime(timer_, 0, &when, nullptr);
    errno = saved_errno;
}

void DeviceEvents::stop_waking() {
    if (timer_ < 0) return;
    const itimerspec never{};
    const int saved_errno = errno;
    ::timerfd_settime(timer_, 0, &never, nullptr);
    errno = saved_errno;
}

}  // namespace CorvaneLib
