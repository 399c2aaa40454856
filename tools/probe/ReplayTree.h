#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A temporary directory that holds the files a machine report describes,
// laid out as below "/" (ROOT/proc/cpuinfo, ROOT/sys/class/power_supply/BAT0/
// status, ...), for the library to read in place of this machine's. It is
// removed when the object is destroyed, and when the probe is ended by any
// signal whose default action ends it (SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGQUIT, SIGABRT, SIGSEGV, ... the real-time ones; SIGKILL cannot be
// caught) while it exists. One that comes while the tree is built stops the
// build, and is delivered once the tree is gone.
//
// A file's "content" or "content_base64" becomes its bytes; "absent" leaves
// it out; "not a regular file" and "unreadable" become a FIFO, which the
// library never reads either; "a link to nothing" a link to a name that is
// not there; "too large" cannot be rebuilt and is left out
// (listed in not_rebuilt). A listed directory gets one directory per entry.
// Names are read as the report escapes them (JsonWriter::escape_name). A
// report is trusted in nothing: paths are taken only when absolute and
// plain (no "." or ".." parts) and at most eight names deep, so it cannot
// write outside the tree nor make more of it than a machine report's, and
// a text larger, more deeply nested or with more entries than a machine
// report can be is refused before anything is made. A value of another
// type than a report's ("state": 5) is refused with the entry named.
class ReplayTree {
public:
    ReplayTree() = default;
    ~ReplayTree();
    ReplayTree(const ReplayTree&) = delete;
    ReplayTree& operator=(const ReplayTree&) = delete;

    // The most bytes a report to replay may have: a machine report's
    // limit, with room for one saved again by a JSON tool in another layout.
    static std::size_t most_bytes();

    // Reads the report file `path`, refusing one of more than most_bytes().
    // False, with `error` set, when it cannot be read or is too large.
    static bool read_report(const std::string& path, std::string& text, std::string& error);

    // Builds the tree from the text of a machine report. False, with error
    // set, when the text is not a report of format 1 or a file cannot be made.
    bool build(const std::string& report_text);

    const std::string& root() const { return root_; }
    const std::string& kernel_release() const { return kernel_release_; }
    const std::string& error() const { return error_; }

    // The report's paths whose bytes it does not hold.
    const std::vector<std::string>& not_rebuilt() const { return not_rebuilt_; }

private:
    struct Made {
        std::string path;
        bool directory;
    };

    bool fail(const std::string& why);
    bool build_tree(const std::string& report_text);
    bool make_directories(const std::string& path);
    bool make_parent(const std::string& path);
    bool write_file(const std::string& path, const std::string& bytes);
    bool make_fifo(const std::string& path);
    bool make_link_to_nothing(const std::string& path);
    // True, from then on, once a signal that ends the probe is waiting:
    // the build stops and the tree goes before the signal is delivered.
    bool stopped();
    void watch_signals();
    void remove();

    std::string root_;
    std::string kernel_release_;
    std::string error_;
    std::vector<std::string> not_rebuilt_;
    std::vector<Made> made_;  // in the order made, the root first
    bool watched_ = false;
    bool stopped_ = false;
    std::size_t checked_ = 0;
};
