#include "Platform/DeviceEvents.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "Platform/UeventMessage.h"

namespace CorvaneLib {

namespace DeviceEvents {

namespace {

// The kernel's messages are at most 2048 bytes (its uevent buffer).
constexpr std::size_t MESSAGE_BUFFER = 8192;

// A storm of events ends a check after this many; the rest wait, and keep
// the descriptor readable, for the next check.
constexpr int MESSAGES_PER_DRAIN = 4096;

// The ioctl requests on namespace files of <linux/nsfs.h> (Linux 4.9).
constexpr unsigned long NS_IO = 0xb7;
constexpr unsigned long GET_OWNER_USER_NAMESPACE = (NS_IO << 8) | 0x1;  // NS_GET_USERNS
constexpr unsigned long GET_PARENT = (NS_IO << 8) | 0x2;                // NS_GET_PARENT

// True when this process's user namespace maps every user id onto itself,
// as the machine's first user namespace does ("0 0 4294967295"); a nested
// one (a sandbox's) maps a few ids, or shifts them.
bool maps_every_user_id() {
    const int fd = ::open("/proc/self/uid_map", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // no user namespaces in this kernel: the first is the only one
    char text[256];
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0) return false;
    text[size] = '\0';
    unsigned long inside = 1, outside = 1, count = 0;
    int used = 0;
    if (std::sscanf(text, " %lu %lu %lu %n", &inside, &outside, &count, &used) != 3) return false;
    return inside == 0 && outside == 0 && count == 4294967295UL && text[used] == '\0';
}

// The kernel hands its device events only to the network namespaces that
// belong to the machine's first user namespace. In any other, such as a
// sandbox's without network access (Flatpak's), the socket opens but never
// hears one, and the watch must go by the clock.
bool device_events_reach_this_namespace() {
    const int net = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (net < 0) return true;  // cannot tell: trust the socket
    const int owner = ::ioctl(net, GET_OWNER_USER_NAMESPACE);
    ::close(net);
    // Hidden from this process: its owner is an ancestor of this process's
    // own user namespace (a sandbox that shares the machine's network). On
    // a kernel without the request, there is nothing better to go by.
    if (owner < 0) return true;
    const int parent = ::ioctl(owner, GET_PARENT);
    ::close(owner);
    if (parent >= 0) {
        ::close(parent);
        return false;  // the owner has a parent: not the first
    }
    // No parent in sight: the owner is the first user namespace, or this
    // process's own nested one, whose parent is out of its sight.
    return maps_every_user_id();
}

// The uevent socket, or -1.
int open_socket() {
    const int fd =
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;  // the kernel's own events (udev's are group 2)
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !device_events_reach_this_namespace()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int open() {
    const int saved_errno = errno;
    const int fd = open_socket();
    errno = saved_errno;
    return fd;
}

bool drain(int fd) {
    if (fd < 0) return false;
    const int saved_errno = errno;
    bool concerns_dock = false;
    char buffer[MESSAGE_BUFFER];
    for (int taken = 0; taken < MESSAGES_PER_DRAIN; ++taken) {
        sockaddr_nl sender{};
        socklen_t sender_size = sizeof sender;
        // MSG_TRUNC: the message's whole length, even when it did not fit.
        const ssize_t size = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&sender), &sender_size);
        if (size < 0) {
            if (errno == EINTR) continue;
            // The socket's queue overflowed: events were dropped.
            if (errno == ENOBUFS) {
                concerns_dock = true;
                continue;
            }
            break;  // EAGAIN: nothing more waiting (or the socket failed)
        }
        if (sender.nl_pid != 0) continue;  // not the kernel
        if (concerns_dock) continue;       // decided: the rest only need taking
        if (static_cast<std::size_t>(size) > sizeof buffer) {
            concerns_dock = true;  // cut: its SUBSYSTEM may be past the end
            continue;
        }
        concerns_dock =
            UeventMessage::concerns_dock(std::string_view(buffer, static_cast<std::size_t>(size)));
    }
    errno = saved_errno;
    return concerns_dock;
}

void close(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace DeviceEvents

}  // namespace CorvaneLib
