// Drives the console sink directly, to check its standard error side, which
// the library only uses for rare parse errors. Options: "wide" makes the
// host's streams wide; "buffered" makes the host's stderr fully buffered;
// "unsynced" turns off stdio sync and writes with the buffered C++ streams
// std::cout/std::clog (or std::wcout/std::wclog), so that the sink has to
// flush what the host left there. Exit status: number of failed host writes.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <string>

#include "Console.h"

using CorvaneLib::Console;

namespace {

int failures = 0;
bool wide = false;
bool unsynced = false;

void host_write(FILE* file, std::ostream& stream, std::wostream& wide_stream, const char* line) {
    if (unsynced && wide) {
        wide_stream << std::wstring(line, line + std::strlen(line));
        failures += !wide_stream;
    } else if (unsynced) {
        stream << line;
        failures += !stream;
    } else {
        int written = wide ? std::fwprintf(file, L"%s", line) : std::fprintf(file, "%s", line);
        failures += written < 0;
    }
}

void host_out(const char* line) { host_write(stdout, std::cout, std::wcout, line); }
void host_err(const char* line) { host_write(stderr, std::clog, std::wclog, line); }

}  // namespace

int main(int argc, char** argv) {
    static char err_buffer[BUFSIZ];
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "wide") wide = true;
        if (option == "unsynced") unsynced = true;
        if (option == "buffered") std::setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
    }
    if (unsynced) std::ios::sync_with_stdio(false);

    host_err("host err 1\n");
    host_out("host out 1\n");
    Console::err("Invalid argument: stoi\n");
    host_err("host err 2\n");
    Console::out("library out\n");
    host_out("host out 2\n");
    Console::err("Out of Range error: stoi\n");
    host_err("host err 3\n");
    return failures;
}
