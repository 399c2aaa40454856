#include "Console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace CorvaneLib {

namespace {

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

}  // namespace

void Console::out(std::string_view text) {
    const int saved_errno = errno;
    // Flushing neither sets nor changes a stream's orientation. The C++
    // streams only hold their own buffer when the host turned off stdio sync.
    std::cout.flush();
    std::wcout.flush();
    std::fflush(stdout);
    write_all(STDOUT_FILENO, text);
    errno = saved_errno;
}

void Console::err(std::string_view text) {
    const int saved_errno = errno;
    std::clog.flush();
    std::wclog.flush();
    std::fflush(stderr);
    write_all(STDERR_FILENO, text);
    errno = saved_errno;
}

}  // namespace CorvaneLib
