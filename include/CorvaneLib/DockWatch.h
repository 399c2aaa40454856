#pragma once

#include <memory>

#include "CorvaneExport.h"
#include "FDockSignals.h"

namespace CorvaneLib {

class DockWatchState;

// Tells a game when the dock state changes, at almost no cost while it does
// not. A watch listens to the kernel's device events (a display connector's
// hotplug, a charger, an input device) and reads the dock signals again
// only after an event of the display ("drm"), power ("power_supply") or
// input ("input") devices. Where the system gives no such events (a sandbox
// without the netlink socket, Windows, Wine) it reads them again when at
// least 2 seconds have passed since its last reading.
//
// Every reading is get_dock_signals()'s: silent, and the same answers. A
// watch is used by one thread at a time; any number of watches may exist at
// once, on any threads. Nothing is thrown but std::bad_alloc.
class CORVANE_API DockWatch {
public:
    // A new watch whose starting point is one reading, made now; null before
    // CV_Init() (nothing is read or allocated then).
    static std::unique_ptr<DockWatch> open();

    // Stops listening and releases the descriptor.
    ~DockWatch();

    DockWatch(const DockWatch&) = delete;
    DockWatch& operator=(const DockWatch&) = delete;

    // A descriptor that becomes readable when an event has arrived, for the
    // game's own poll or epoll loop (then call check()); -1 when the watch
    // has none and goes by the clock. Owned by the watch: do not read or
    // close it.
    int fd() const;

    // Never blocks. Takes the events that arrived and, when one concerns the
    // dock (or, without events, when 2 seconds have passed), reads the
    // signals again. Sets `signals` to the latest reading and returns true
    // when that reading is new and differs from the one before it in any
    // criterion's `holds` or in `docked`. Reads no file and prints nothing
    // when no event of interest arrived; with no event at all it is one
    // system call.
    bool check(FDockSignals& signals);

private:
    DockWatch() = default;  // open() makes them

    std::unique_ptr<DockWatchState> state_;
};

}  // namespace CorvaneLib
