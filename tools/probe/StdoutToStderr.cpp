#include "StdoutToStderr.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {
// Anything already buffered belongs to where descriptor 1 pointed before.
void flush_stdout() {
    std::cout.flush();
    std::fflush(stdout);
}
}  // namespace

StdoutToStderr::StdoutToStderr() {
    flush_stdout();
    saved_stdout_ = ::dup(STDOUT_FILENO);
    if (saved_stdout_ >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

StdoutToStderr::~StdoutToStderr() { restore(); }

void StdoutToStderr::restore() {
    if (saved_stdout_ < 0) return;
    flush_stdout();
    ::dup2(saved_stdout_, STDOUT_FILENO);
    ::close(saved_stdout_);
    saved_stdout_ = -1;
}
