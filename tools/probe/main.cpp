// corvane-probe: shows what a host program learns from the library on this
// machine, as text, as one JSON object (--json) or as the library's machine
// report (--report); follows the dock state as it changes (--watch); copies
// the system files the library reads (--dump DIR); or answers as on the
// machine a report describes (--replay REPORT.json).
//
// It links the library's objects rather than the shared library: the replay
// makes the library's platform object over the rebuilt files
// (replay_machine), which the shared library does not export to hosts.
#include <CorvaneLib/CorvaneLib.h>

#include <cstdio>
#include <exception>
#include <iostream>

#include "DockWatching.h"
#include "JsonReport.h"
#include "MachineDump.h"
#include "Options.h"
#include "platform/PlatformChoice.h"
#include "ReplayTree.h"
#include "Snapshot.h"
#include "Terminal.h"
#include "TextReport.h"

namespace {

// The library's own texts go to standard error, so that standard output holds
// the report alone, in either form; as a terminal may show them, since they
// may quote a file.
void to_standard_error(void*, CorvaneLib::EConsoleStream, const char* text, std::size_t size) {
    const std::string shown = printable(std::string_view(text, size));
    std::fwrite(shown.data(), 1, shown.size(), stderr);
}

// One line of the probe's own on standard error. What it names (a path, a
// report's entry) is shown as a terminal may show it.
void complain(const std::string& what) { std::cerr << printable("corvane-probe: " + what) << "\n"; }

// Initialises the library and asks every query.
bool probe(Snapshot& snapshot) {
    CorvaneLib::set_console_sink(to_standard_error, nullptr);
    if (!CorvaneLib::CV_Init()) {
        complain("the library could not set up its platform object");
        return false;
    }
    snapshot = take_snapshot();
    return true;
}

int dump(const std::string& dir) {
    DumpResult result = dump_machine(dir);
    for (const std::string& path : result.copied) std::cout << printable(path) << "\n";
    if (!result.error.empty()) {
        complain(result.error);
        return 1;
    }
    std::cout << result.copied.size() << " files copied into " << printable(dir) << "\n";
    return 0;
}

// Points the library at the files of the report in `path`, rebuilt in `tree`.
bool replay(const std::string& path, ReplayTree& tree) {
    std::string text, error;
    if (!ReplayTree::read_report(path, text, error)) {
        complain(error);
        return false;
    }
    if (!tree.build(text)) {
        complain(path + ": " + tree.error());
        return false;
    }
    for (const std::string& left_out : tree.not_rebuilt()) {
        complain(path + " does not hold " + left_out + "; the replay goes without it");
    }
    if (!CorvaneLib::replay_machine(tree.root(), tree.kernel_release())) {
        complain("the library's platform object was made before the replay");
        return false;
    }
    return true;
}

int run(const Options& options) {
    if (!options.dump_dir.empty()) return dump(options.dump_dir);
    ReplayTree tree;
    if (!options.replay_file.empty() && !replay(options.replay_file, tree)) return 1;
    if (options.report) {
        CorvaneLib::set_console_sink(to_standard_error, nullptr);
        if (!CorvaneLib::CV_Init()) return 1;
        std::cout << printable_json(CorvaneLib::get_machine_report().view());
        return 0;
    }
    if (options.watch) {
        CorvaneLib::set_console_sink(to_standard_error, nullptr);
        if (!CorvaneLib::CV_Init()) {
            complain("the library could not set up its platform object");
            return 1;
        }
        return watch_dock(options.json);
    }
    Snapshot snapshot;
    if (!probe(snapshot)) return 1;
    // The container the probe runs in, or the one the replayed report shows.
    snapshot.runtime = read_runtime(options.replay_file.empty() ? "" : tree.root());
    if (options.json) {
        std::cout << printable_json(json_report(snapshot, options.list_flags));
    } else {
        std::cout << printable(text_report(snapshot, options.list_flags));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parse_options(argc, argv);
    if (!options.error.empty()) {
        complain(options.error);
        std::cerr << "Try 'corvane-probe --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << "corvane-probe " << CorvaneLib::version::ToString().c_str() << "\n";
        return 0;
    }

    try {
        int status = run(options);
        std::cout.flush();
        if (!std::cout) {
            complain("could not write to standard output");
            return 1;
        }
        return status;
    } catch (const std::exception& error) {
        complain(error.what());
        return 1;
    }
}
