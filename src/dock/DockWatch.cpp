#include "DockWatch.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "dock/DockWatchState.h"
#include "platform/LibraryPlatform.h"
#include "system/DeviceEvents.h"

namespace CorvaneLib {

namespace {

std::int64_t steady_milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool read_signals(FDockSignals& signals) {
    LibraryPlatform* source = initialised_source();
    if (source == nullptr) return false;
    read_dock_signals(*source, signals);
    return true;
}

std::unique_ptr<DockWatchState> state_of(DeviceEvents events, const FDockSignals& first) {
    return std::make_unique<DockWatchState>(std::move(events), steady_milliseconds, read_signals,
                                            first);
}

// The fork generation (DeviceEvents::fork_generation) each watch was opened
// in, under DeviceEvents::fork_lock(); made once, never destroyed. A watch
// of an earlier generation was opened by a parent process. Only a process
// that comes from a fork looks a watch up: any other opened all of its own.
std::unordered_map<const DockWatch*, std::uint64_t>& generations() {
    static auto* const opened = new std::unordered_map<const DockWatch*, std::uint64_t>;
    return *opened;
}

void opened(const DockWatch* watch) {
    std::lock_guard<Mutex> lock(DeviceEvents::fork_lock());
    generations()[watch] = DeviceEvents::fork_generation();
}

// Whether a parent process opened `watch`, and forgets it when `ending`.
bool inherited(const DockWatch* watch, bool ending = false) {
    const std::uint64_t now = DeviceEvents::fork_generation();
    if (now == 0 && !ending) return false;
    std::lock_guard<Mutex> lock(DeviceEvents::fork_lock());
    const auto found = generations().find(watch);
    const bool from_parent = found != generations().end() && found->second != now;
    if (ending && found != generations().end()) generations().erase(found);
    return from_parent;
}

}  // namespace

std::unique_ptr<DockWatch> DockWatch::open() {
    // Before CV_Init() nothing is opened or read.
    if (!library_initialised()) return nullptr;
    // The socket comes first, so that an event during the first reading is
    // waiting for the first check rather than lost.
    DeviceEvents events = DeviceEvents::open();
    FDockSignals first;
    if (!read_signals(first)) return nullptr;
    std::unique_ptr<DockWatch> watch(new DockWatch());
    watch->state_ = state_of(std::move(events), first);
    opened(watch.get());
    return watch;
}

// A watch a parent process opened, before fork(), is never taken apart in
// the child: that would join a reader thread that exists in the parent only,
// or take a lock one of the parent's threads held. It is left, with its
// descriptors, until the child ends.
DockWatch::~DockWatch() {
    if (inherited(this, true)) static_cast<void>(state_.release());
}

// The parent's descriptor is not the child's to wait on: -1 until a check
// has opened the watch again.
int DockWatch::fd() const { return inherited(this) ? -1 : state_->fd(); }

bool DockWatch::check(FDockSignals& signals) {
    if (inherited(this)) {
        // Opened again, as open() does, with a reading of its own: the
        // parent's socket, timer and reader thread stay the parent's.
        DeviceEvents events = DeviceEvents::open();
        FDockSignals first;
        read_signals(first);
        std::unique_ptr<DockWatchState> fresh = state_of(std::move(events), first);
        static_cast<void>(state_.release());  // left, as in the destructor
        state_ = std::move(fresh);
        opened(this);
    }
    return state_->check(signals);
}

}  // namespace CorvaneLib
