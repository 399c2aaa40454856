// corvane-watch-host: a host of libCorvaneC's dock watch for the tests, run
// in private mount and network namespaces (MountNamespace, Network::PRIVATE)
// where it may inject kernel device events itself. It calls cv_init(), then
// carries out its commands in order, printing one line for each:
//
//     corvane-watch-host COMMAND...
//
//   open                  cv_watch_open: "open CV_OK fd=yes|no"
//   check                 cv_watch_check: "check changed=C docked=D score=S
//                         criteria=c,m,r,k,o,x reads=R", R the read() calls
//                         the library made for it on this thread (from
//                         /proc/thread-self/io)
//   mark                  starts the clock of the next until-changed
//   until-changed:MS      checks every 10 ms until one reports a change, MS
//                         at most: "until-changed changed=C docked=D ...
//                         reads=R ms=T", R the reads of all those checks, T
//                         the milliseconds since the mark (or "timed out")
//   readable              whether cv_watch_fd() is readable now: "readable=1|0"
//   write:PATH=TEXT       writes TEXT ("\n" for a line break) over PATH, in
//                         place (the file stays the one bind-mounted there)
//   copy:PATH=SOURCE      the same with the content of the file SOURCE
//   event:ACTION:SUBSYSTEM
//                         injects a uevent of /devices/corvane-test with that
//                         ACTION and SUBSYSTEM: "event ACTION SUBSYSTEM"
//   idle:N                N checks with no event pending, between two marks
//                         for strace: write(-1, "idle-begin"/"idle-end"):
//                         "idle checks=N changed=C"
//   flood:N:SUBSYSTEM     N events of SUBSYSTEM, a check after every 100:
//                         "flood events=N changed=C reads=R"
//   churn:N               one watch opened and closed, then N more:
//                         "churn threads_of_an_open=A open_fds_grew=G
//                         threads_grew=H", A the threads the first open
//                         added (/proc/self/task), G and H the descriptors
//                         and threads after against before
//   threads:N             two threads, each with a watch of its own, check
//                         while this one injects N drm events:
//                         "threads readings=ok|missing"
//   sleep:MS              waits MS milliseconds
//   close                 cv_watch_close
//   fork ... end-fork     the commands between, in a child made by fork()
//                         that inherits the open watch; this process waits
//                         for it to end: "child exit=STATUS"
//   spawn:PROGRAM ARG...  starts PROGRAM (in these namespaces), its standard
//                         output to a pipe read by the next two commands
//   await:TEXT            prints the program's lines, "| LINE", until one
//                         holds TEXT (10 s at most: "await timed out")
//   stop:INT|TERM         sends the program SIGINT or SIGTERM, prints the rest
//                         of its lines and "exit=STATUS" (or "signal=N")
//
// Last, "foreign=N": the device events of the display, power and input
// devices that came from the machine rather than from this host (a network
// namespace of the machine's user namespace hears those too); and "late=L":
// 1 when a check or readable came so long after an injected event of those
// devices (900 ms, with no sleep or until-changed between) that the watch's
// settling readings may have begun. A test that sees either runs again.
//
// With --no-init first, cv_init() is not called.
//
// Exits 0, 1 when a library call failed (with a "fail:" line), 2 on an
// unknown command.
#include <CorvaneLib/corvane.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- counting the library's file reads ----------------------------------

// The read() calls this thread has made so far ("syscr" of
// /proc/thread-self/io), counted before the one read() that takes the file:
// a watch's own reader thread is not counted.
long read_calls() {
    char text[1024];
    const int fd = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0) return -1;
    text[size] = '\0';
    const char* value = std::strstr(text, "syscr:");
    return value != nullptr ? std::strtol(value + 6, nullptr, 10) : -1;
}

// What read_calls() itself adds between two calls of it.
long own_reads = 0;

void calibrate() {
    const long first = read_calls();
    own_reads = read_calls() - first;
}

// ---- injecting device events --------------------------------------------

// A netlink message to the kernel (pid 0) on NETLINK_KOBJECT_UEVENT, which
// the kernel stamps with a SEQNUM and broadcasts to this network
// namespace's listeners; NLM_F_ACK brings back its verdict.
bool inject(const std::string& action, const std::string& subsystem) {
    static const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) return false;
    const std::string devpath = "/devices/corvane-test";
    std::string payload = action + "@" + devpath;
    payload += '\0';
    for (const std::string& text :
         {"ACTION=" + action, "DEVPATH=" + devpath, "SUBSYSTEM=" + subsystem}) {
        payload += text;
        payload += '\0';
    }
    nlmsghdr header{};
    header.nlmsg_len = static_cast<__u32>(NLMSG_LENGTH(payload.size()));
    header.nlmsg_type = 0x10;
    header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    iovec parts[2] = {{&header, NLMSG_HDRLEN}, {&payload[0], payload.size()}};
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    msghdr message{};
    message.msg_name = &kernel;
    message.msg_namelen = sizeof kernel;
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    if (::sendmsg(fd, &message, 0) < 0) return false;

    char reply[256];
    const ssize_t size = ::recv(fd, reply, sizeof reply, 0);
    if (size < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(nlmsgerr)))) return false;
    const nlmsghdr* answer = reinterpret_cast<const nlmsghdr*>(reply);
    if (answer->nlmsg_type != NLMSG_ERROR) return false;
    const nlmsgerr* verdict = static_cast<const nlmsgerr*>(NLMSG_DATA(answer));
    if (verdict->error != 0) errno = -verdict->error;
    return verdict->error == 0;
}

// ---- the machine's own events --------------------------------------------

const char* const OWN_DEVPATH = "DEVPATH=/devices/corvane-test";

int listener = -1;  // hears every event of this network namespace

void listen_to_everything() {
    listener =
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;
    if (listener >= 0 &&
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(listener);
        listener = -1;
    }
    if (listener >= 0) {
        int size = 8 << 20;  // a flood's worth
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    }
}

// The events of interest not injected here; -1 when some were lost.
long foreign_events = 0;

void count_foreign_events() {
    char buffer[8192];
    for (;;) {
        const ssize_t size = ::recv(listener, buffer, sizeof buffer, MSG_DONTWAIT);
        if (size < 0) {
            if (errno == ENOBUFS) foreign_events = -1;
            if (errno == ENOBUFS || errno == EINTR) continue;
            return;
        }
        const std::string message(buffer, static_cast<std::size_t>(size));
        bool own = false, relevant = false;
        for (std::size_t start = 0; start < message.size();) {
            const std::string text = message.c_str() + start;
            own = own || text == OWN_DEVPATH;
            relevant = relevant || text == "SUBSYSTEM=drm" || text == "SUBSYSTEM=power_supply" ||
                       text == "SUBSYSTEM=input";
            start += text.size() + 1;
        }
        if (relevant && !own && foreign_events >= 0) ++foreign_events;
    }
}

// ---- commands --------------------------------------------------------------

cv_watch* watch = nullptr;
int failed = 0;

void fail(const std::string& what) {
    std::printf("fail: %s (%s)\n", what.c_str(), std::strerror(errno));
    failed = 1;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void write_in_place(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 ||
        ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        fail("write " + path);
    }
    if (fd >= 0) ::close(fd);
}

std::string file_content(const std::string& path) {
    std::string content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail("open " + path);
        return content;
    }
    char buffer[4096];
    ssize_t size;
    while ((size = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, size);
    ::close(fd);
    return content;
}

// One check; its answers, and how many read() calls it cost.
struct Checked {
    int32_t status;
    int changed;
    cv_dock_signals signals;
    long reads;
};

Checked check_once(cv_watch* w) {
    Checked c{};
    c.signals.size = sizeof c.signals;
    c.changed = -1;
    const long before = read_calls();
    c.status = cv_watch_check(w, &c.signals, &c.changed);
    c.reads = read_calls() - before - own_reads;
    return c;
}

std::string signals_text(const Checked& c) {
    const cv_dock_signals& s = c.signals;
    char text[128];
    std::snprintf(text, sizeof text, "changed=%d docked=%d score=%d criteria=%d,%d,%d,%d,%d,%d",
                  c.changed, (int)s.docked, (int)s.score, (int)s.charging, (int)s.external_monitor,
                  (int)s.non_native_resolution, (int)s.keyboard, (int)s.mouse,
                  (int)s.external_controller);
    return text;
}

void check() {
    const Checked c = check_once(watch);
    if (c.status != CV_OK) {
        fail("cv_watch_check status " + std::to_string(c.status));
        return;
    }
    std::printf("check %s reads=%ld\n", signals_text(c).c_str(), c.reads);
}

using Steady = std::chrono::steady_clock;
Steady::time_point marked = Steady::now();

void until_changed(long timeout_ms) {
    long reads = 0;
    for (;;) {
        const Checked c = check_once(watch);
        if (c.status != CV_OK) {
            fail("cv_watch_check status " + std::to_string(c.status));
            return;
        }
        reads += c.reads;
        const long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - marked).count();
        if (c.changed == 1) {
            std::printf("until-changed %s reads=%ld ms=%ld\n", signals_text(c).c_str(), reads, ms);
            return;
        }
        if (ms > timeout_ms) {
            std::printf("until-changed timed out %s reads=%ld\n", signals_text(c).c_str(), reads);
            return;
        }
        ::usleep(10000);
    }
}

void idle(long checks) {
    cv_dock_signals signals{};
    signals.size = sizeof signals;
    int changed = 0, changes = 0;
    std::fflush(stdout);
    ssize_t ignored = ::write(-1, "idle-begin", 10);
    for (long i = 0; i < checks; ++i) {
        cv_watch_check(watch, &signals, &changed);
        changes += changed;
    }
    ignored = ::write(-1, "idle-end", 8);
    (void)ignored;
    std::printf("idle checks=%ld changed=%d\n", checks, changes);
}

void flood(long events, const std::string& subsystem) {
    long changed = 0, reads = 0;
    for (long i = 1; i <= events; ++i) {
        if (!inject("change", subsystem)) {
            fail("inject " + subsystem);
            return;
        }
        if (i % 100 == 0 || i == events) {
            count_foreign_events();
            const Checked c = check_once(watch);
            changed += c.changed == 1;
            reads += c.reads;
        }
    }
    std::printf("flood events=%ld changed=%ld reads=%ld\n", events, changed, reads);
}

int entries(const char* directory) {
    DIR* dir = ::opendir(directory);
    if (dir == nullptr) return -1;
    int count = 0;
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
    return count;
}

void churn(long times) {
    const int fds = entries("/proc/self/fd");
    const int threads = entries("/proc/self/task");
    cv_watch* first = nullptr;
    if (cv_watch_open(&first) != CV_OK) {
        fail("cv_watch_open");
        return;
    }
    const int open_adds = entries("/proc/self/task") - threads;
    cv_watch_close(first);
    for (long i = 0; i < times; ++i) {
        cv_watch* w = nullptr;
        if (cv_watch_open(&w) != CV_OK) {
            fail("cv_watch_open in round " + std::to_string(i));
            return;
        }
        cv_watch_close(w);
    }
    std::printf("churn threads_of_an_open=%d open_fds_grew=%d threads_grew=%d\n", open_adds,
                entries("/proc/self/fd") - fds, entries("/proc/self/task") - threads);
}

// Two watches on two threads: each sees the drm events injected here and
// reads again, while its neighbour does the same.
void threads(long events) {
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    auto run = [&] {
        cv_watch* w = nullptr;
        if (cv_watch_open(&w) != CV_OK) {
            ++missing;
            return;
        }
        long readings = 0;
        while (!done.load()) {
            pollfd ready{cv_watch_fd(w), POLLIN, 0};
            if (::poll(&ready, 1, 10) > 0) {
                const Checked c = check_once(w);
                if (c.status != CV_OK) ++missing;
                ++readings;
            }
        }
        check_once(w);
        if (readings == 0) ++missing;
        cv_watch_close(w);
    };
    std::thread first(run), second(run);
    for (long i = 0; i < events; ++i) {
        if (!inject("change", "drm")) fail("inject drm");
        ::usleep(2000);
    }
    done = true;
    first.join();
    second.join();
    std::printf("threads readings=%s\n", missing.load() == 0 ? "ok" : "missing");
}

// ---- a program started beside the watch --------------------------------

pid_t child = -1;
int child_out = -1;
std::string child_text;  // read from the program, not yet printed as lines

void spawn(const std::string& command_line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= command_line.size()) {
        const std::size_t end = std::min(command_line.find(' ', start), command_line.size());
        if (end > start) words.push_back(command_line.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int out[2];
    if (words.empty() || ::pipe2(out, O_CLOEXEC) != 0) {
        fail("spawn " + command_line);
        return;
    }
    std::fflush(stdout);
    child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 2);  // the library's lines: this test reads only the report
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    child_out = out[0];
}

// Prints the program's whole lines read so far; true when one held `text`.
bool print_child_lines(const std::string& text) {
    bool found = false;
    std::size_t end;
    while ((end = child_text.find('\n')) != std::string::npos) {
        const std::string line = child_text.substr(0, end);
        child_text.erase(0, end + 1);
        std::printf("| %s\n", line.c_str());
        if (!text.empty() && line.find(text) != std::string::npos) {
            found = true;
            break;
        }
    }
    return found;
}

// Reads the program's output until a line holds `text` or `timeout_ms` pass
// (or, for an empty `text`, until it ends).
bool await_child(const std::string& text, int timeout_ms) {
    if (print_child_lines(text)) return true;
    char buffer[4096];
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        pollfd ready{child_out, POLLIN, 0};
        if (::poll(&ready, 1, 10) <= 0) continue;
        const ssize_t size = ::read(child_out, buffer, sizeof buffer);
        if (size <= 0) return text.empty();
        child_text.append(buffer, static_cast<std::size_t>(size));
        if (print_child_lines(text)) return true;
    }
    return false;
}

void stop(const std::string& signal_name) {
    ::kill(child, signal_name == "INT" ? SIGINT : SIGTERM);
    await_child("", 10000);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) std::printf("exit=%d\n", WEXITSTATUS(status));
    if (WIFSIGNALED(status)) std::printf("signal=%d\n", WTERMSIG(status));
    ::close(child_out);
    child = -1;
}

// "a:b" after the command's name: the text before and after the first
// separator.
std::pair<std::string, std::string> split(const std::string& text, char separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) return {text, ""};
    return {text.substr(0, at), text.substr(at + 1)};
}

// The settling readings after an event start SETTLE_INTERVAL_MS (1 s)
// later: a check meant to come before them must come this soon.
constexpr long QUICK_MS = 900;
Steady::time_point last_event;
bool after_event = false;  // no sleep or until-changed since the last event
bool late = false;

void note_timing(const std::string& name, const std::string& rest) {
    if (name == "event") {
        const std::string subsystem = split(rest, ':').second;
        if (subsystem == "drm" || subsystem == "power_supply" || subsystem == "input") {
            last_event = Steady::now();
            after_event = true;
        }
    } else if (name == "sleep" || name == "until-changed" || name == "await") {
        after_event = false;
    } else if ((name == "check" || name == "readable") && after_event) {
        const auto since =
            std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - last_event);
        if (since.count() >= QUICK_MS) late = true;
    }
}

bool run(const std::string& command) {
    const auto [name, rest] = split(command, ':');
    note_timing(name, rest);
    if (name == "open") {
        const int32_t status = cv_watch_open(&watch);
        std::printf("open %s fd=%s\n", status == CV_OK ? "CV_OK" : std::to_string(status).c_str(),
                    cv_watch_fd(watch) >= 0 ? "yes" : "no");
    } else if (name == "check") {
        check();
    } else if (name == "readable") {
        pollfd ready{cv_watch_fd(watch), POLLIN, 0};
        std::printf("readable=%d\n", ::poll(&ready, 1, 0) > 0 ? 1 : 0);
    } else if (name == "write") {
        const auto [path, text] = split(rest, '=');
        write_in_place(path, unescaped(text));
    } else if (name == "copy") {
        const auto [path, source] = split(rest, '=');
        write_in_place(path, file_content(source));
    } else if (name == "event") {
        const auto [action, subsystem] = split(rest, ':');
        if (inject(action, subsystem)) {
            std::printf("event %s %s\n", action.c_str(), subsystem.c_str());
        } else {
            fail("inject " + rest);
        }
    } else if (name == "idle") {
        idle(std::atol(rest.c_str()));
    } else if (name == "flood") {
        const auto [count, subsystem] = split(rest, ':');
        flood(std::atol(count.c_str()), subsystem);
    } else if (name == "churn") {
        churn(std::atol(rest.c_str()));
    } else if (name == "threads") {
        threads(std::atol(rest.c_str()));
    } else if (name == "spawn") {
        spawn(rest);
    } else if (name == "await") {
        if (!await_child(rest, 10000)) std::printf("await timed out\n");
    } else if (name == "stop") {
        stop(rest);
    } else if (name == "sleep") {
        ::usleep(static_cast<useconds_t>(std::atol(rest.c_str()) * 1000));
    } else if (name == "mark") {
        marked = Steady::now();
    } else if (name == "until-changed") {
        until_changed(std::atol(rest.c_str()));
    } else if (name == "close") {
        cv_watch_close(watch);
        watch = nullptr;
    } else {
        std::printf("unknown command %s\n", command.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--no-init") == 0) {
        first = 2;
    } else if (cv_init() != CV_OK) {
        std::printf("fail: cv_init\n");
        return 1;
    }
    calibrate();
    listen_to_everything();
    bool in_child = false;
    for (int i = first; i < argc; ++i) {
        std::fflush(stdout);
        if (std::strcmp(argv[i], "fork") == 0) {
            const pid_t forked = ::fork();
            if (forked < 0) fail("fork");
            if (forked == 0) {
                in_child = true;
                continue;
            }
            while (i < argc && std::strcmp(argv[i], "end-fork") != 0) ++i;
            int status = 0;
            ::waitpid(forked, &status, 0);
            std::printf("child exit=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            continue;
        }
        if (std::strcmp(argv[i], "end-fork") == 0) {
            std::fflush(stdout);
            ::_exit(in_child ? failed : 2);
        }
        if (!run(argv[i])) return 2;
        // The child leaves the machine's events to its parent, whose
        // listener it shares.
        if (!in_child) count_foreign_events();
    }
    cv_watch_close(watch);
    std::printf("foreign=%ld\n", foreign_events);
    std::printf("late=%d\n", late ? 1 : 0);
    return failed;
}
