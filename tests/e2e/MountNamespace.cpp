#include "MountNamespace.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace {

// One thing the child does before exec. Everything is laid out before fork,
// so the child only makes system calls and never allocates.
struct Step {
    // Only BIND uses source; the other kinds leave it empty.
    enum Kind { TMPFS, MAKE_FILE, MAKE_DIR, BIND } kind;
    std::string source;
    std::string target;
};

// What the child sends back when a step fails: which one and its errno.
struct Failure {
    // An index into the steps, their count when exec itself failed, or -1 to -4 for the stages
    // before the first step.
    int step;
    int error;
};

// Builds strings, so it runs in the parent, which has the same step list and needs only the index
// from the child.
std::string describe(const Step& step) {
    switch (step.kind) {
        case Step::TMPFS:
            return "tmpfs on " + step.target;
        case Step::MAKE_FILE:
            return "create " + step.target;
        case Step::MAKE_DIR:
            return "mkdir " + step.target;
        case Step::BIND:
            return "bind " + step.source + " on " + step.target;
    }
    return "?";
}

// stat follows symlinks, so a dangling link counts as missing.
bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool is_directory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const std::string SYS_CLASS = "/sys/class";
const std::string RUN_HOST = "/run/host";

std::vector<Step> plan(const std::map<std::string, std::string>& fixtures) {
    std::vector<Step> steps;
    bool etc_done = false;
    bool sys_class_done = false;
    bool run_host_done = false;
    std::set<std::string> made;  // directories already made on the /sys/class tmpfs
    for (const auto& [target, source] : fixtures) {
        if (target.rfind("/etc/", 0) == 0) {
            if (!etc_done) steps.push_back({Step::TMPFS, "", "/etc"});
            etc_done = true;
            if (source.empty()) continue;
            steps.push_back({is_directory(source) ? Step::MAKE_DIR : Step::MAKE_FILE, "", target});
            steps.push_back({Step::BIND, source, target});
        } else if (target.rfind(SYS_CLASS + "/", 0) == 0) {
            if (!sys_class_done) steps.push_back({Step::TMPFS, "", SYS_CLASS});
            sys_class_done = true;
            if (source.empty()) continue;
            // The directories between /sys/class and the target, e.g. "dmi" of "dmi/id".
            for (std::size_t slash = target.find('/', SYS_CLASS.size() + 1);
                 slash != std::string::npos; slash = target.find('/', slash + 1)) {
                const std::string directory = target.substr(0, slash);
                if (made.insert(directory).second) steps.push_back({Step::MAKE_DIR, "", directory});
            }
            if (made.insert(target).second) {
                steps.push_back(
                    {is_directory(source) ? Step::MAKE_DIR : Step::MAKE_FILE, "", target});
            }
            steps.push_back({Step::BIND, source, target});
        } else if (target.rfind(RUN_HOST + "/", 0) == 0) {
            // A container's view of its host. Most machines have no /run/host:
            // then /run itself is replaced, as nothing the programs run here
            // need from it.
            if (!run_host_done && is_directory(RUN_HOST)) {
                steps.push_back({Step::TMPFS, "", RUN_HOST});
            } else if (!run_host_done) {
                steps.push_back({Step::TMPFS, "", "/run"});
                steps.push_back({Step::MAKE_DIR, "", RUN_HOST});
            }
            run_host_done = true;
            if (source.empty()) continue;
            steps.push_back({is_directory(source) ? Step::MAKE_DIR : Step::MAKE_FILE, "", target});
            steps.push_back({Step::BIND, source, target});
        } else if (source == "/dev/null" && !exists(target)) {
            continue;  // already missing
        } else {
            steps.push_back({Step::BIND, source, target});
        }
    }
    // The tests may run in a container (a toolbox, distrobox or Steam's
    // runtime) whose host shows its own os-release at /run/host, and the
    // library rightly prefers that file: a made-up machine has no host's
    // view unless it names one.
    if (!run_host_done && is_directory(RUN_HOST)) steps.push_back({Step::TMPFS, "", RUN_HOST});
    return steps;
}

// Returns 0, or nonzero with errno still describing the failed call, which fail() sends to the
// parent.
int run_step(const Step& step) {
    switch (step.kind) {
        case Step::TMPFS:
            return ::mount("tmpfs", step.target.c_str(), "tmpfs", 0, "mode=0755");
        case Step::MAKE_FILE: {
            int fd = ::open(step.target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) return -1;
            ::close(fd);
            return 0;
        }
        case Step::MAKE_DIR:
            return ::mkdir(step.target.c_str(), 0755);
        case Step::BIND:
            // The source is looked up after the earlier steps, so a fixture stored below a
            // directory that a tmpfs has replaced would not be found.
            return ::mount(step.source.c_str(), step.target.c_str(), nullptr, MS_BIND, nullptr);
    }
    return -1;
}

// Reads errno before write can change it. The record is far smaller than a pipe's atomic write
// limit, so it arrives whole. _exit skips the exit handlers and stdio buffers copied from the
// parent.
[[noreturn]] void fail(int report_fd, int step) {
    Failure failure{step, errno};
    ssize_t ignored = ::write(report_fd, &failure, sizeof failure);
    (void)ignored;
    ::_exit(127);
}

// Writes in a single call, since the kernel takes an ID map only as one write; a short write
// counts as failure.
bool write_file(const char* path, const char* text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t size = std::strlen(text);
    const bool whole = ::write(fd, text, size) == static_cast<ssize_t>(size);
    ::close(fd);
    return whole;
}

// In a new user namespace: root (of the namespace) is root of the machine.
bool map_root_to_root() {
    // Each map line reads: first ID inside, first ID outside, count. Without privilege in the
    // parent namespace, gid_map is refused until setgroups says "deny", so the order matters.
    return write_file("/proc/self/uid_map", "0 0 1\n") &&
           write_file("/proc/self/setgroups", "deny") &&
           write_file("/proc/self/gid_map", "0 0 1\n");
}

// Enters new user, mount and network namespaces whose user namespace maps
// every user and group id onto itself, as the machine's first one does
// ("0 0 4294967295"), with setgroups left allowed: only a process with the
// capabilities of the parent namespace may write such maps, so a helper
// forked beforehand writes them.
bool unshare_mapping_every_id() {
    int go[2];
    if (::pipe(go) != 0) return false;
    const pid_t parent = ::getpid();
    const pid_t helper = ::fork();
    if (helper < 0) return false;
    if (helper == 0) {
        ::close(go[1]);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) ::_exit(1);
        char path[64];
        bool ok = true;
        for (const char* map : {"uid_map", "gid_map"}) {
            std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(parent), map);
            ok = ok && write_file(path, "0 0 4294967295\n");
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(go[0]);
    const bool unshared = ::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) == 0;
    const char byte = unshared ? 'g' : 's';
    const bool told = ::write(go[1], &byte, 1) == 1;
    ::close(go[1]);
    int status = 0;
    while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    return unshared && told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the child: enters a private mount namespace (and network and user
// namespaces, as asked), applies the steps, then execs argv, or with a body
// calls it and exits with what it returns.
[[noreturn]] void child(const std::vector<Step>& steps, char* const* argv,
                        const std::function<int()>* body, int out_fd, int err_fd, int report_fd,
                        MountNamespace::Network network) {
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) {
        fail(report_fd, -1);
    }
    if (network == MountNamespace::Network::SANDBOXED) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) fail(report_fd, -2);
        if (!map_root_to_root()) fail(report_fd, -4);
    } else if (network == MountNamespace::Network::SANDBOXED_SHARING_NETWORK) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) fail(report_fd, -2);
        if (!map_root_to_root()) fail(report_fd, -4);
    } else if (network == MountNamespace::Network::NESTED_ALL_IDS) {
        if (!unshare_mapping_every_id()) fail(report_fd, -4);
    } else if (network == MountNamespace::Network::PRIVATE) {
        if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) fail(report_fd, -2);
    } else if (::unshare(CLONE_NEWNS) != 0) {
        fail(report_fd, -2);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail(report_fd, -3);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (run_step(steps[i]) != 0) fail(report_fd, static_cast<int>(i));
    }
    if (body != nullptr) {
        ::close(report_fd);  // set up: the parent stops waiting for a failure
        const int status = (*body)();
        std::fflush(nullptr);
        ::_exit(status);
    }
    ::execv(argv[0], argv);
    fail(report_fd, static_cast<int>(steps.size()));
}

// Reads whatever is ready on fd into text; false at end of file.
bool drain(int fd, std::string& text) {
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return true;
        return false;
    }
}

}  // namespace

MountNamespace::MountNamespace(std::map<std::string, std::string> fixtures, Network network)
    : fixtures_(std::move(fixtures)), network_(network) {}

MountNamespace::Result MountNamespace::run(const std::vector<std::string>& argv,
                                           int timeout_ms) const {
    // argv must not be empty: argv[0] is the path given to execv, which does not search PATH.
    return start(argv, nullptr, timeout_ms);
}

MountNamespace::Result MountNamespace::call(const std::function<int()>& body,
                                            int timeout_ms) const {
    return start({"(a function of this process)"}, &body, timeout_ms);
}

MountNamespace::Result MountNamespace::start(const std::vector<std::string>& argv,
                                             const std::function<int()>* body,
                                             int timeout_ms) const {
    Result result;
    const std::vector<Step> steps = plan(fixtures_);
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which outlive the fork; execv's signature wants
    // non-const but does not modify them.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    int out_pipe[2], err_pipe[2], report_pipe[2];
    // Close-on-exec is what turns a successful exec into end of file on the report pipe.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0 ||
        ::pipe2(report_pipe, O_CLOEXEC) != 0) {
        result.setup_error = "pipe: " + std::string(std::strerror(errno));
        return result;
    }

    const pid_t pid = ::fork();
    if (pid < 0) {
        result.setup_error = "fork: " + std::string(std::strerror(errno));
        for (int fd :
             {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], report_pipe[0], report_pipe[1]}) {
            ::close(fd);
        }
        return result;
    }
    if (pid == 0) {
        child(steps, args.data(), body, out_pipe[1], err_pipe[1], report_pipe[1], network_);
    }

    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ::close(report_pipe[1]);

    // The report pipe closes on exec (or on the child's exit after a failure).
    Failure failure;
    ssize_t got;
    do {
        // Blocks until the child execs, closes its end or reports. It can see end of file only
        // because the parent has closed its own write end.
        got = ::read(report_pipe[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report_pipe[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        std::string what = failure.step == -1   ? "redirect standard streams"
                           : failure.step == -2 ? "unshare (new namespaces)"
                           : failure.step == -3 ? "make / private"
                           : failure.step == -4 ? "map root in the new user namespace"
                           : failure.step == static_cast<int>(steps.size())
                               ? "exec " + argv[0]
                               : describe(steps[static_cast<std::size_t>(failure.step)]);
        // No early return: the child has exited with 127, and the code below still collects that
        // and closes the pipes.
        result.setup_error = what + ": " + std::strerror(failure.error);
    }

    ::fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
    // The clock starts once setup is over, and the one deadline covers both reading output and
    // waiting for exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool out_open = true, err_open = true;
    // Both pipes are read together, so a program that fills one cannot block while the parent
    // waits on the other. A descendant holding a stream open keeps this loop going until the
    // deadline.
    while (out_open || err_open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.timed_out = true;
            break;
        }
        // poll ignores a negative descriptor and leaves its revents at 0, so a finished stream no
        // longer wakes the loop.
        pollfd fds[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                         {err_open ? err_pipe[0] : -1, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
        // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and drain then
        // finds the end of file.
        if (out_open && fds[0].revents != 0) out_open = drain(out_pipe[0], result.out);
        if (err_open && fds[1].revents != 0) err_open = drain(err_pipe[0], result.err);
    }

    // Both streams are closed: the program is ending. Give it until the deadline.
    int status = 0;
    bool reaped = false;
    while (!reaped && !result.timed_out) {
        // A program may close its streams long before it exits, so this checks about every
        // millisecond instead of blocking past the deadline.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            reaped = true;
        } else if (done < 0 && errno != EINTR) {
            break;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
        } else {
            ::usleep(1000);
        }
    }
    if (!reaped) {
        ::kill(pid, SIGKILL);
        // Blocking is fine after SIGKILL, and reaping leaves no zombie. A program killed here
        // normally shows signal SIGKILL and keeps exit_code at -1.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);

    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

bool MountNamespace::available() {
    // Probed once per process, then cached. The work is done in a fork because unshare would move
    // the calling process itself. It tries the mounts too, as being allowed to unshare does not
    // prove that mounting is allowed.
    static const bool answer = [] {
        const pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                      ::mount("tmpfs", "/etc", "tmpfs", 0, "mode=0755") == 0;
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return answer;
}

namespace {

// Whether a child may enter new namespaces of these kinds.
bool child_may_unshare(int kinds) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) ::_exit(::unshare(kinds) == 0 ? 0 : 1);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool MountNamespace::network_available() {
    // available() comes first, so without mount rights the second probe is not forked at all.
    static const bool answer = available() && child_may_unshare(CLONE_NEWNS | CLONE_NEWNET);
    return answer;
}

bool MountNamespace::sandbox_available() {
    static const bool answer =
        available() && child_may_unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET);
    return answer;
}
