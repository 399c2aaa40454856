#pragma once

#include <string>
#include <vector>

// A temporary directory that holds the files a machine report describes,
// laid out as below "/" (ROOT/proc/cpuinfo, ROOT/sys/class/power_supply/BAT0/
// status, ...), for the library to read in place of this machine's. It is
// removed when the object is destroyed.
//
// A file's "content" or "content_base64" becomes its bytes; "absent" leaves
// it out; "not a regular file" and "unreadable" become a FIFO, which the
// library never reads either; "too large" cannot be rebuilt and is left out
// (listed in not_rebuilt). A listed directory gets one directory per entry.
// Paths are taken only when absolute and plain (no "." or ".." parts), so a
// report cannot write outside the tree.
class ReplayTree {
public:
    ReplayTree() = default;
    ~ReplayTree();
    ReplayTree(const ReplayTree&) = delete;
    ReplayTree& operator=(const ReplayTree&) = delete;

    // Builds the tree from the text of a machine report. False, with error
    // set, when the text is not a report of format 1 or a file cannot be made.
    bool build(const std::string& report_text);

    const std::string& root() const { return root_; }
    const std::string& kernel_release() const { return kernel_release_; }
    const std::string& error() const { return error_; }

    // The report's paths whose bytes it does not hold.
    const std::vector<std::string>& not_rebuilt() const { return not_rebuilt_; }

private:
    bool fail(const std::string& why);

    std::string root_;
    std::string kernel_release_;
    std::string error_;
    std::vector<std::string> not_rebuilt_;
};
