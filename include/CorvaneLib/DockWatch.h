#pragma once

#include <memory>

#include "CorvaneExport.h"
#include "FDockSignals.h"

namespace CorvaneLib {

class DockWatchState;

// Tells a game when the dock state changes, at almost no cost while it does
// not. A watch listens to the kernel's device events (a display connector's
// hotplug, a charger, an input device) and reads the dock signals again
// after an event of the display ("drm"), power ("power_supply") or input
// ("input") devices, and then every second for 10 seconds: the compositor
// turns a hotplugged output on later, with no event of its own. Where the
// system gives no such events, or they may never arrive (a sandbox without
// the netlink socket or with a network namespace of its own, Windows,
// Wine), a thread of the watch reads them every 2 seconds and check() takes
// its latest reading. corvane.h tells what each call costs on the caller's
// thread.
//
// Every reading is get_dock_signals()'s: silent, and the same answers. A
// watch is used by one thread at a time (any thread may destroy it); any
// number of watches may exist at once, on any threads. Nothing is thrown
// but std::bad_alloc.
class CORVANE_API DockWatch {
public:
    // A new watch whose starting point is one reading, made now; null before
    // CV_Init() (nothing is opened, read or allocated then).
    static std::unique_ptr<DockWatch> open();

    // Stops listening and releases the descriptor; stops and joins the
    // reader thread (when it is making a reading, once that ends).
    ~DockWatch();

    DockWatch(const DockWatch&) = delete;
    DockWatch& operator=(const DockWatch&) = delete;

    // A descriptor that becomes readable when an event has arrived or a
    // reading on the clock is due, for the game's own poll or epoll loop
    // (then call check()); -1 when the watch has no events and goes by its
    // reader thread's clock alone. Owned by the watch: do not read or close
    // it.
    int fd() const;

    // Never blocks. Takes the events that arrived and, when one concerns the
    // dock (or a reading on the settling clock after one is due), reads the
    // signals again; takes the reader thread's newest reading, if any. Sets
    // `signals` to the latest reading and returns true when this check took
    // a new reading and it differs from the one before it in any
    // criterion's `holds` or in `docked`. Reads no file and prints nothing
    // when no reading was due; with events and nothing new it is one system
    // call, without events none.
    bool check(FDockSignals& signals);

private:
    DockWatch() = default;  // open() makes them

    std::unique_ptr<DockWatchState> state_;
};

}  // namespace CorvaneLib
