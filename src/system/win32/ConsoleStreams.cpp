// The Windows side of ConsoleStreams.h.
#include "system/ConsoleStreams.h"

#include <io.h>

#include <cstdio>

#include "system/win32/CRuntimes.h"
#include "system/win32/WindowsApi.h"

namespace CorvaneLib {

namespace {

// A plain object, statically initialised: usable from the first static
// initializer to the last destructor. A slim reader/writer lock does not
// let a stream of readers starve a writer.
SRWLOCK sink_lock = SRWLOCK_INIT;

// Through the C runtime's descriptor, as the host's printf writes: its text
// mode turns "\n" into "\r\n" for both alike.
void write_all(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const unsigned chunk = left > 0x10000000 ? 0x10000000u : static_cast<unsigned>(left);
        const int written = _write(fd, data, chunk);
        if (written <= 0) return;  // a closed or broken stream: the text is dropped
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

namespace ConsoleStreams {

// The C runtime keeps no count of a stream's waiting bytes for us to ask:
// the stream is always flushed, which costs nothing when it holds none. The
// library's own runtime (msvcrt, which a MinGW host shares), then every
// other C runtime loaded in the process (an MSVC-built game's ucrtbase).
void write(EConsoleStream stream, std::string_view text) {
    const bool out = stream == EConsoleStream::OUT;
    std::fflush(out ? stdout : stderr);
    CRuntimes::flush_loaded(out);
    write_all(out ? 1 : 2, text);
}

bool lock_sink_shared() {
    AcquireSRWLockShared(&sink_lock);
    return true;
}
void unlock_sink_shared() { ReleaseSRWLockShared(&sink_lock); }
bool lock_sink_exclusive() {
    AcquireSRWLockExclusive(&sink_lock);
    return true;
}
void unlock_sink_exclusive() { ReleaseSRWLockExclusive(&sink_lock); }

}  // namespace ConsoleStreams

}  // namespace CorvaneLib
