#include "Console.h"

#include <cxxabi.h>

#include <cerrno>

#include "CorvaneConsole.h"
#include "system/ConsoleStreams.h"

namespace CorvaneLib {

namespace {

// The host's sink and its context, changed only under the exclusive lock and
// read under the shared one (ConsoleStreams.h), so that no text sees half a change.
// Plain objects without destructors: a thread still querying while the
// process exits finds them intact.
ConsoleSink sink_function = nullptr;
void* sink_context = nullptr;

// The innermost Console::Capture of each thread, or null.
thread_local Console::Capture* capture = nullptr;

// True on a thread while it runs the host's sink. That thread already holds
// the shared lock, and taking it again could wait for ever behind a writer.
thread_local bool in_sink = false;

// True on a thread while a Console::Silence lives there.
thread_local bool silenced = false;

class SharedLock {
public:
    SharedLock() : locked_(ConsoleStreams::lock_sink_shared()) {}
    ~SharedLock() {
        if (locked_) ConsoleStreams::unlock_sink_shared();
    }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

    bool locked() const { return locked_; }

private:
    bool locked_;
};

// A text from within the sink (the host's function asked a query) comes here
// nested, and must leave the flag set for the outer call.
void call_sink(EConsoleStream stream, std::string_view text) {
    const bool outer = in_sink;
    in_sink = true;
    try {
        sink_function(sink_context, stream, text.data(), text.size());
    } catch (abi::__forced_unwind&) {
        in_sink = outer;
        throw;  // a cancelled thread must go on unwinding
    } catch (...) {
        // Nothing the host throws may leave a query: that text is dropped.
    }
    in_sink = outer;
}

}  // namespace

void Console::deliver(EConsoleStream stream, std::string_view text) {
    if (silenced) return;
    const int saved_errno = errno;
    if (capture != nullptr) {
        capture->keep(stream, text);
    } else if (in_sink) {
        call_sink(stream, text);  // from within the sink, which cannot change meanwhile
    } else {
        SharedLock lock;
        if (lock.locked() && sink_function != nullptr) {
            call_sink(stream, text);
        } else {
            // Without the lock (which only fails past the system's reader
            // limit) the sink cannot be read; the text keeps the default way.
            ConsoleStreams::write(stream, text);
        }
    }
    errno = saved_errno;
}

Console::Capture::Capture() : outer_(capture) { capture = this; }

Console::Capture::~Capture() { capture = outer_; }

void Console::Capture::keep(EConsoleStream stream, std::string_view text) noexcept {
    try {
        texts_.push_back(Text{stream, std::string(text)});
    } catch (...) {
        lost_any_ = true;  // out of memory: the report says so rather than fail
    }
}

void Console::out(std::string_view text) { deliver(EConsoleStream::OUT, text); }

void Console::err(std::string_view text) { deliver(EConsoleStream::ERR, text); }

Console::Silence::Silence() : outer_(silenced) { silenced = true; }

Console::Silence::~Silence() { silenced = outer_; }

void set_console_sink(ConsoleSink sink, void* context) noexcept {
    if (in_sink) return;  // it would wait for itself
    if (!ConsoleStreams::lock_sink_exclusive()) return;
    sink_function = sink;
    sink_context = sink != nullptr ? context : nullptr;
    ConsoleStreams::unlock_sink_exclusive();
}

}  // namespace CorvaneLib
