#include "Wine.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// `text` for a shell command line, in single quotes.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string without_carriage_returns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

Wine* Wine::get(std::string& why) {
    static std::unique_ptr<Wine> wine;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto made = std::unique_ptr<Wine>(new Wine());
        made->wine_ = environment("CORVANE_WINE");
        made->wineserver_ = environment("CORVANE_WINESERVER");
        made->windows_build_ = environment("CORVANE_WINDOWS_BUILD");
        if (made->wine_.empty() || made->windows_build_.empty()) {
            failure = "not run by the Windows build's ctest (ctest --preset windows-x64)";
        } else if (!MountNamespace::available()) {
            failure = MountNamespace::SKIP_REASON;
        } else if (made->make_template(failure)) {
            wine = std::move(made);
        }
    }
    why = failure;
    return wine.get();
}

bool Wine::make_template(std::string& why) {
    char dir[] = "/tmp/corvane-wine-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        why = "cannot make a directory in /tmp";
        return false;
    }
    run_dir_ = dir;
    const std::string prefix = run_dir_ + "/template";
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all WINEPREFIX=" + quoted(prefix) +
        " TMPDIR=" + quoted(run_dir_) + " ";
    const std::string boot = env + quoted(wine_) + " wineboot -i >/dev/null 2>&1 && " + env +
                             quoted(wineserver_) + " -w";
    if (std::system(boot.c_str()) != 0 || !exists(prefix + "/system.reg")) {
        why = "wineboot could not make a Wine prefix in " + prefix;
        return false;
    }
    if (exists("/etc/fonts") &&
        std::system(("cp -a /etc/fonts " + quoted(run_dir_ + "/etc-fonts")).c_str()) != 0) {
        why = "cannot copy /etc/fonts";
        return false;
    }
    return true;
}

std::map<std::string, std::string> Wine::with_wine_files(
    std::map<std::string, std::string> fixtures) const {
    if (exists(run_dir_ + "/etc-fonts")) fixtures["/etc/fonts"] = run_dir_ + "/etc-fonts";
    return fixtures;
}

std::string Wine::windows_file(const std::string& relative) const {
    return windows_build_ + "/" + relative;
}

MountNamespace::Result Wine::run(const MountNamespace& machine,
                                 const std::vector<std::string>& argv, int timeout_ms) {
    return run(machine, argv, timeout_ms, Options());
}

MountNamespace::Result Wine::run(const MountNamespace& machine,
                                 const std::vector<std::string>& argv, int timeout_ms,
                                 const Options& options) {
    const std::string case_dir = run_dir_ + "/case-" + std::to_string(++cases_);
    const std::string prefix = case_dir + "/prefix";
    const std::string tmp = case_dir + "/tmp";
    const std::string copy =
        "mkdir -p " + quoted(tmp) + " && cp -al " + quoted(run_dir_ + "/template") + " " +
        quoted(prefix) + " && for f in " + quoted(run_dir_ + "/template") +
        "/*.reg; do cp --remove-destination \"$f\" " + quoted(prefix) + "/; done" +
        (options.without_z_drive ? " && rm " + quoted(prefix + "/dosdevices/z:") : "");
    MountNamespace::Result result;
    if (std::system(copy.c_str()) != 0) {
        result.setup_error = "cannot copy the template prefix to " + prefix;
        return result;
    }
    std::vector<std::string> command = {"/bin/sh", CORVANE_RUN_IN_WINE, wine_, wineserver_, prefix,
                                        tmp};
    if (options.stdout_to_file) {
        command.push_back("--stdout");
        command.push_back(case_dir + "/stdout");
    }
    command.insert(command.end(), argv.begin(), argv.end());
    result = machine.run(command, timeout_ms);
    // A program killed at its timeout leaves its server (and the session's
    // programs) running: its socket is below the case's TMPDIR, reachable
    // from here.
    if (result.timed_out) {
        const std::string kill = "WINEPREFIX=" + quoted(prefix) + " TMPDIR=" + quoted(tmp) + " " +
                                 quoted(wineserver_) + " -k 2>/dev/null";
        std::system(kill.c_str());
    }
    // Wine makes the drive links only when it sets a prefix up.
    struct stat link;
    if (options.without_z_drive && ::lstat((prefix + "/dosdevices/z:").c_str(), &link) == 0) {
        result.setup_error = "Wine made the prefix's Z: drive again";
    }
    result.out = without_carriage_returns(result.out);
    result.err = without_carriage_returns(result.err);
    std::system(("rm -rf " + quoted(case_dir)).c_str());
    return result;
}

Wine::~Wine() {
    if (!run_dir_.empty()) std::system(("rm -rf " + quoted(run_dir_)).c_str());
}
