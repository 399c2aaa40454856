#include "ReplayTree.h"

#include <fcntl.h>
#include <limits.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "report/JsonWriter.h"
#include "report/MachineFiles.h"
#include "report/MachineReport.h"

using Json = nlohmann::json;

namespace {

// The deepest and longest path a machine report holds, with room to spare:
// "/sys/class/power_supply/<entry>/status" is five names deep.
const std::size_t MOST_PATH_DEPTH = 8;
const std::size_t LONGEST_PATH = 1024;

// An absolute path of plain names: "/a/b", never "/", "//", "/./" or "/../",
// at most MOST_PATH_DEPTH names and LONGEST_PATH bytes.
bool plain_path(const std::string& path) {
    if (path.size() < 2 || path.size() > LONGEST_PATH || path[0] != '/' || path.back() == '/') {
        return false;
    }
    if (path.find('\0') != std::string::npos) return false;
    std::size_t start = 1;
    for (std::size_t depth = 1;; ++depth) {
        if (depth > MOST_PATH_DEPTH) return false;
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == ".." || part.size() > NAME_MAX) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// The string member `key` of `entry`, "" when it has none. False when it is
// there and no string.
bool string_member(const Json& entry, const char* key, std::string& value) {
    value.clear();
    if (!entry.contains(key)) return true;
    if (!entry[key].is_string()) return false;
    value = entry[key].get<std::string>();
    return true;
}

// Deeper than any machine report (files, a path, its entry: three levels).
const int MOST_DEPTH = 16;
const std::size_t MOST_DIRECTORIES = 16;

// True when no bracket of `text` nests deeper than MOST_DEPTH, outside strings:
// told before parsing, which would hold every level.
bool shallow(const std::string& text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MOST_DEPTH) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// A path of the report in an error line: cut where it is longer than any
// a report holds.
std::string quoted(const std::string& path) {
    const std::size_t SHOWN = 160;
    if (path.size() <= SHOWN) return path;
    return path.substr(0, SHOWN) + "... (" + std::to_string(path.size()) + " bytes)";
}

// A name of the report, as escape_name() wrote it.
std::string name_of(const std::string& text) { return CorvaneLib::JsonWriter::unescape_name(text); }

int base64_digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard base64 with padding; false for anything else.
bool decode_base64(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int digits[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                digits[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return false;  // '=' only at the very end
            digits[k] = base64_digit(c);
            if (digits[k] < 0) return false;
        }
        const unsigned value = digits[0] << 18 | digits[1] << 12 | digits[2] << 6 | digits[3];
        bytes += static_cast<char>(value >> 16 & 0xFF);
        if (padding < 2) bytes += static_cast<char>(value >> 8 & 0xFF);
        if (padding < 1) bytes += static_cast<char>(value & 0xFF);
    }
    return true;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

// What a signal handler removes: the tree's paths, the root first, as plain
// pointers it may read without a lock or an allocation.
struct Removal {
    const char* path;
    bool directory;
};
Removal* removals = nullptr;
volatile sig_atomic_t removal_count = 0;

// Every signal whose default action ends the process (SIGKILL and SIGSTOP
// aside, which cannot be caught), the real-time ones included.
const int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS
#ifdef SIGSTKFLT
                              ,
                              SIGSTKFLT
#endif
};
const int NAMED_SIGNALS = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];
const int MOST_SIGNALS = NAMED_SIGNALS + 64;  // and SIGRTMIN..SIGRTMAX
struct sigaction previous_actions[MOST_SIGNALS];

// The i-th signal that ends the process, or 0 past the last.
int ending_signal(int i) {
    if (i < NAMED_SIGNALS) return ENDING_SIGNALS[i];
    const int realtime = SIGRTMIN + (i - NAMED_SIGNALS);
    return i < MOST_SIGNALS && realtime <= SIGRTMAX ? realtime : 0;
}

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int i = 0; ending_signal(i) != 0; ++i) sigaddset(&set, ending_signal(i));
    return set;
}

// True when a signal that ends the process waits, held, to be delivered.
bool ending_signal_pending() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    for (int i = 0; ending_signal(i) != 0; ++i) {
        if (sigismember(&pending, ending_signal(i)) == 1) return true;
    }
    return false;
}

// Removes the tree with calls a signal handler may make (unlink, rmdir),
// last made first, then ends the process as the signal would have.
void remove_and_end(int signal) {
    for (sig_atomic_t i = removal_count; i > 0; --i) {
        const Removal& made = removals[i - 1];
        if (made.directory) {
            ::rmdir(made.path);
        } else {
            ::unlink(made.path);
        }
    }
    removal_count = 0;
    ::signal(signal, SIG_DFL);
    ::raise(signal);  // delivered once this handler returns
}

// Blocks the signals that end the probe while it lives.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = ending_signals();
        ::sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

}  // namespace

ReplayTree::~ReplayTree() {
    SignalsHeld held;
    remove();
}

void ReplayTree::remove() {
    if (watched_) {
        removal_count = 0;
        for (int i = 0; ending_signal(i) != 0; ++i) {
            ::sigaction(ending_signal(i), &previous_actions[i], nullptr);
        }
        delete[] removals;
        removals = nullptr;
        watched_ = false;
    }
    if (!root_.empty()) ::nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    root_.clear();
    made_.clear();
}

// Called with the signals held: from now on each of them removes the tree
// before it ends the probe. One that was ignored (nohup) stays ignored.
void ReplayTree::watch_signals() {
    removals = new Removal[made_.size()];
    for (std::size_t i = 0; i < made_.size(); ++i) {
        removals[i] = Removal{made_[i].path.c_str(), made_[i].directory};
    }
    removal_count = static_cast<sig_atomic_t>(made_.size());
    for (int i = 0; ending_signal(i) != 0; ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = remove_and_end;
        action.sa_mask = ending_signals();
        ::sigaction(ending_signal(i), nullptr, &previous_actions[i]);
        if (previous_actions[i].sa_handler != SIG_IGN) {
            ::sigaction(ending_signal(i), &action, nullptr);
        }
    }
    watched_ = true;
}

// mkdir -p below the root, each level made kept for the removal.
bool ReplayTree::make_directories(const std::string& path) {
    for (std::size_t slash = path.find('/', root_.size() + 1);; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (stopped()) return false;
        if (::mkdir(level.c_str(), 0700) == 0) {
            made_.push_back(Made{level, true});
        } else if (errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

bool ReplayTree::make_parent(const std::string& path) {
    return make_directories(path.substr(0, path.rfind('/')));
}

bool ReplayTree::write_file(const std::string& path, const std::string& bytes) {
    if (!make_parent(path)) return false;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    made_.push_back(Made{path, false});
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

bool ReplayTree::make_fifo(const std::string& path) {
    if (!make_parent(path) || ::mkfifo(path.c_str(), 0600) != 0) return false;
    made_.push_back(Made{path, false});
    return true;
}

bool ReplayTree::make_link_to_nothing(const std::string& path) {
    if (!make_parent(path) || ::symlink("nothing-here", path.c_str()) != 0) return false;
    made_.push_back(Made{path, false});
    return true;
}

std::size_t ReplayTree::most_bytes() { return 2 * CorvaneLib::MachineReport::MOST_BYTES; }

bool ReplayTree::read_report(const std::string& path, std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[65536];
    bool ok = true;
    while (text.size() <= most_bytes()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    const int read_errno = errno;
    ::close(fd);
    if (!ok) {
        error = "cannot read " + path + ": " + std::strerror(read_errno);
        return false;
    }
    if (text.size() > most_bytes()) {
        error = path + ": larger than a machine report can be (" +
                std::to_string(most_bytes() / 1024) + " KiB at most)";
        text.clear();
        return false;
    }
    return true;
}

bool ReplayTree::fail(const std::string& why) {
    error_ = stopped_ ? "stopped by a signal" : why;
    return false;
}

bool ReplayTree::build(const std::string& report_text) {
    // Held while the tree is made, so that none leaves a part of it behind;
    // one that comes meanwhile stops the build (see made()), and is
    // delivered once the tree is gone.
    SignalsHeld held;
    bool built = false;
    try {
        built = build_tree(report_text);
    } catch (const Json::exception& error) {  // a value of another type than read
        built = fail(std::string("not a machine report: ") + error.what());
    }
    if (!built) {
        remove();
        return false;
    }
    watch_signals();
    return true;
}

bool ReplayTree::stopped() {
    if (++checked_ % 64 != 0 || !ending_signal_pending()) return false;
    stopped_ = true;
    return true;
}

bool ReplayTree::build_tree(const std::string& report_text) {
    if (report_text.size() > most_bytes()) return fail("larger than a machine report can be");
    if (!shallow(report_text)) return fail("nested deeper than a machine report");
    const Json report = Json::parse(report_text, nullptr, false);
    if (report.is_discarded() || !report.is_object()) return fail("not a JSON object");
    if (!report.contains("format") || report["format"] != 1) {
        return fail("not a machine report of format 1");
    }
    const Json& files = report.value("files", Json::object());
    const Json& directories = report.value("directories", Json::object());
    if (!files.is_object() || !directories.is_object()) return fail("\"files\" is not an object");
    if (files.size() > 2 * CorvaneLib::MachineFiles::most_files() ||
        directories.size() > MOST_DIRECTORIES) {
        return fail("more files than a machine report holds");
    }
    for (const auto& [path, entry] : directories.items()) {
        if (entry.is_object() && entry.contains("entries") && entry["entries"].is_array() &&
            entry["entries"].size() > CorvaneLib::MachineFiles::MOST_ENTRIES) {
            return fail("more entries than a machine report holds in " + path);
        }
    }
    // Every path is told before anything is made: a report cannot make the
    // replay build more than a machine report's tree.
    for (const auto& [key, entry] : directories.items()) {
        if (!plain_path(name_of(key))) return fail("bad directory entry " + quoted(name_of(key)));
    }
    for (const auto& [key, entry] : files.items()) {
        if (!plain_path(name_of(key))) return fail("bad file entry " + quoted(name_of(key)));
    }
    const Json& system = report.value("system", Json::object());
    if (system.is_object() && system.contains("kernel") && system["kernel"].is_string()) {
        kernel_release_ = system["kernel"].get<std::string>();
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                          "/corvane-replay-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) {
        return fail("cannot make a directory for the replay: " + std::string(std::strerror(errno)));
    }
    root_ = pattern;
    made_.push_back(Made{root_, true});

    for (const auto& [key, entry] : directories.items()) {
        const std::string path = name_of(key);
        if (!plain_path(path) || !entry.is_object()) return fail("bad directory entry " + path);
        if (entry.contains("entries")) {
            if (!entry["entries"].is_array()) return fail("bad entries of " + path);
            if (!make_directories(root_ + path)) return fail("cannot make " + path);
            for (const Json& listed : entry["entries"]) {
                if (!listed.is_string()) return fail("bad entry name in " + path);
                const std::string name = name_of(listed.get<std::string>());
                if (name.find('/') != std::string::npos || !plain_path("/" + name)) {
                    return fail("bad entry name in " + path);
                }
                if (!make_directories(root_ + path + "/" + name)) {
                    return fail("cannot make an entry of " + path);
                }
            }
        } else {
            std::string state;
            if (!string_member(entry, "state", state)) {
                return fail("the directory entry " + path + ": \"state\" is not a string");
            }
            if (state == "not a directory") {
                if (!write_file(root_ + path, "")) return fail("cannot make " + path);
            } else if (state != "absent") {
                not_rebuilt_.push_back(path);
            }
        }
        if (entry.contains("left_out")) not_rebuilt_.push_back(path + " (some of its entries)");
        if (stopped_) return fail("stopped by a signal");
    }

    for (const auto& [key, entry] : files.items()) {
        const std::string path = name_of(key);
        if (!plain_path(path) || !entry.is_object()) return fail("bad file entry " + path);
        const std::string target = root_ + path;
        std::string bytes;
        if (stopped_) return fail("stopped by a signal");
        for (const char* member : {"content", "content_base64", "state"}) {
            if (entry.contains(member) && !entry[member].is_string()) {
                return fail("the file entry " + path + ": \"" + member + "\" is not a string");
            }
        }
        if (entry.contains("content") && entry["content"].is_string()) {
            if (!write_file(target, entry["content"].get<std::string>())) {
                return fail("cannot write " + path);
            }
        } else if (entry.contains("content_base64") && entry["content_base64"].is_string()) {
            if (!decode_base64(entry["content_base64"].get<std::string>(), bytes)) {
                return fail("bad base64 in " + path);
            }
            if (!write_file(target, bytes)) return fail("cannot write " + path);
        } else {
            std::string state;
            string_member(entry, "state", state);
            if (state == "not a regular file" || state == "unreadable") {
                if (!make_fifo(target)) return fail("cannot make " + path);
            } else if (state == CorvaneLib::LINK_TO_NOTHING) {
                if (!make_link_to_nothing(target)) return fail("cannot make " + path);
            } else if (state != "absent") {
                not_rebuilt_.push_back(path);
            }
        }
    }
    return true;
}
