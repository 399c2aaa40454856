#include "Platform/DeviceEvents.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

int open() {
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
