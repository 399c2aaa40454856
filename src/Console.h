#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CorvaneConsole.h"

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

    // While one lives, every text the library writes on the thread that made
    // it is kept in it, in order, instead of reaching the host's sink or the
    // file descriptors; other threads and the host's sink are not affected.
    // Captures nest: the innermost takes the texts.
    class Capture {
    public:
        struct Text {
            EConsoleStream stream;
            std::string text;
        };

        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        const std::vector<Text>& texts() const { return texts_; }

        // True when a text could not be kept (out of memory).
        bool lost_any() const { return lost_any_; }

    private:
        friend class Console;
        void keep(EConsoleStream stream, std::string_view text) noexcept;

        Capture* outer_;
        std::vector<Text> texts_;
        bool lost_any_ = false;
    };

private:
    static void deliver(EConsoleStream stream, std::string_view text);
};

}  // namespace CorvaneLib
