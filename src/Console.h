#pragma once

#include <string_view>

namespace CorvaneLib {

// Where every text the library prints goes: to the host's sink when it set
// one with set_console_sink (CorvaneConsole.h), else as bytes to the file
// descriptor of standard output or standard error, after flushing the C
// stream there (stdout or stderr), so that what the host left in its buffer
// comes out first. The C++ stream objects are never touched: a host that keeps
// stdio sync (the default) writes through the C streams anyway, and one that
// turned it off has given up ordering between its C and C++ output. Safe from
// any number of threads; never throws; errno is left as it was.
class Console {
public:
    static void out(std::string_view text);
    static void err(std::string_view text);

    // While one lives on a thread, every text written on that thread is
    // dropped, for the calls that promise silence. Nests.
    class Silence {
    public:
        Silence();
        ~Silence();
        Silence(const Silence&) = delete;
        Silence& operator=(const Silence&) = delete;

    private:
        bool outer_;
    };
};

}  // namespace CorvaneLib
