// The Linux side of ConsoleStreams.h.
#include "system/ConsoleStreams.h"

#include <pthread.h>
#include <stdio_ext.h>
#include <unistd.h>
#include <wchar.h>

#include <cerrno>
#include <cstdio>

namespace CorvaneLib {

namespace {

// A plain object without a destructor, statically initialised: usable from
// the first static initializer to the last destructor.
pthread_rwlock_t sink_lock = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;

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

}  // namespace

namespace ConsoleStreams {

// The C stream's lock makes the flush safe against the host's own writes, and
// flushing neither sets nor changes the stream's orientation.
void write(EConsoleStream stream, std::string_view text) {
    const bool out = stream == EConsoleStream::OUT;
    FILE* file = out ? stdout : stderr;
    if (may_need_flush(file)) std::fflush(file);
    write_all(out ? STDOUT_FILENO : STDERR_FILENO, text);
}

bool lock_sink_shared() { return pthread_rwlock_rdlock(&sink_lock) == 0; }
void unlock_sink_shared() { pthread_rwlock_unlock(&sink_lock); }
bool lock_sink_exclusive() { return pthread_rwlock_wrlock(&sink_lock) == 0; }
void unlock_sink_exclusive() { pthread_rwlock_unlock(&sink_lock); }

}  // namespace ConsoleStreams

}  // namespace CorvaneLib
