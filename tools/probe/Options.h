#pragma once

#include <string>

// What the command line asked for.
struct Options {
    bool json = false;        // --json: one JSON object instead of text
    bool list_flags = false;  // --flags: list the processor feature flags
    bool watch = false;       // --watch: the Dock section, then its changes as they come
    bool help = false;        // --help
    bool version = false;     // --version
    bool report = false;      // --report: the library's machine report
    std::string dump_dir;     // --dump DIR: copy the system files into DIR
    std::string replay_file;  // --replay REPORT.json: the machine of a report
    std::string error;        // set when the command line is not understood
};

Options parse_options(int argc, char** argv);

// The --help text. The manual page is made from it too.
std::string usage_text();
