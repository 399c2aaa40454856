#include "Console.h"

#include <cxxabi.h>
#include <pthread.h>
#include <stdio_ext.h>
#include <unistd.h>
#include <wchar.h>

#include <cerrno>
#include <cstdio>

#include "CorvaneConsole.h"

namespace CorvaneLib {

namespace {

// The host's sink and its context, changed only under the exclusive lock and
// read under the shared one, so that no text sees half a change. Plain
// objects without destructors: a thread still querying while the process
// exits finds them intact. Writers are preferred, so that threads querying
// without pause cannot keep set_console_sink waiting.
pthread_rwlock_t sink_lock = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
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
    SharedLock() : locked_(pthread_rwlock_rdlock(&sink_lock) == 0) {}
    ~SharedLock() {
        if (locked_) pthread_rwlock_unlock(&sink_lock);
    }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

    bool locked() const { return locked_; }

private:
    bool locked_;
};

void write_all(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a closed or broken stream: the text is dropped, as printf would
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Whether fflush could do anything to `file`: write out bytes it holds, or
// move the descriptor's offset back over input read ahead. A wide stream
// keeps its text in a second buffer, and is always flushed. The test takes
// no lock (fwide with 0 only reads the orientation): text that another
// thread is writing at this very moment has no order with ours anyway,
// while text written before this call, on this thread or on one whose
// writes this thread has seen, shows in it, and is flushed as before.
bool may_need_flush(FILE* file) {
    return fwide(file, 0) > 0 || __fpending(file) != 0 || __freading(file) != 0;
}

// The C stream's lock makes the flush safe against the host's own writes, and
// flushing neither sets nor changes the stream's orientation.
void write_to_descriptor(EConsoleStream stream, std::string_view text) {
    const bool out = stream == EConsoleStream::OUT;
    FILE* file = out ? stdout : stderr;
    if (may_need_flush(file)) std::fflush(file);
    write_all(out ? STDOUT_FILENO : STDERR_FILENO, text);
}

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
            write_to_descriptor(stream, text);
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
    if (pthread_rwlock_wrlock(&sink_lock) != 0) return;
    sink_function = sink;
    sink_context = sink != nullptr ? context : nullptr;
    pthread_rwlock_unlock(&sink_lock);
}

}  // namespace CorvaneLib
