// Drives the console sink directly, to check its standard error side, which
// the library only uses for rare parse errors. "wide" makes the host's
// streams wide; "buffered" makes the host's stderr fully buffered, so that
// the sink has to flush what the host left there.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iostream>

#include "Console.h"

using CorvaneLib::Console;

namespace {

int failures = 0;
bool wide = false;

void host_err(const char* line) {
    int written = wide ? std::fwprintf(stderr, L"%s", line) : std::fprintf(stderr, "%s", line);
    if (written < 0) ++failures;
}

void host_out(const char* line) {
    int written = wide ? std::wprintf(L"%s", line) : std::printf("%s", line);
    if (written < 0) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    static char err_buffer[BUFSIZ];
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "wide") == 0) wide = true;
        if (std::strcmp(argv[i], "buffered") == 0) {
            std::setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
        }
    }

    host_err("host err 1\n");
    host_out("host out 1\n");
    Console::err("Invalid argument: stoi\n");
    host_err("host err 2\n");
    Console::out("library out\n");
    host_out("host out 2\n");
    Console::err("Out of Range error: stoi\n");
    host_err("host err 3\n");
    if (wide) {
        std::wclog << L"host err 4 wclog\n";
        failures += !std::wclog;
    } else {
        std::clog << "host err 4 clog\n";
        failures += !std::clog;
    }
    Console::err("library err 3\n");
    host_err("host err 5\n");
    return failures;
}
