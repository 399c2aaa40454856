#pragma once

namespace CorvaneLib {

// The kernel's announcements of device changes (a connector's hotplug, a
// charger, a keyboard plugged in), where the system has them: one
// implementation per system, chosen when the library is built. Linux
// (Posix/DeviceEvents.cpp) listens on a netlink socket of the kernel's
// uevents; Windows (Win32/DeviceEvents.cpp), and a Linux sandbox that refuses
// the socket, have none. Nothing here prints or throws.
namespace DeviceEvents {

// A descriptor that becomes readable when an event has arrived: the
// kernel's uevent broadcast (NETLINK_KOBJECT_UEVENT, group 1), non-blocking
// and closed on exec. -1 when no such source can be had.
int open();

// Takes every event waiting on `fd` (from open()) without blocking, and
// returns true when one of them concerns a dock criterion
// (UeventMessage::concerns_dock), or when events were lost or could not be
// read whole, since any of those might have. One system call when nothing
// is waiting. Messages not sent by the kernel are ignored.
bool drain(int fd);

// Closes what open() gave; -1 is fine.
void close(int fd);

}  // namespace DeviceEvents

}  // namespace CorvaneLib
