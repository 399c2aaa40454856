// Runs small host programs with their standard output and error sent to pipes
// or regular files (both fully buffered by the C library) or standard output
// to a terminal (line buffered), and checks that the
// host's lines and the library's lines come out complete and in call order,
// and that the host's own writes keep working after the library wrote. A host
// that turned off stdio sync keeps its C++ output in the C++ streams' own
// buffers, which the library leaves alone: there each side's lines come out
// complete and in order, but not interleaved in call order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string BANNER = "<banner>";
const std::string NOTICE_A = "This feature is not supported on unix systems yet.";

enum class Sink { PIPE, FILE, TERMINAL };

struct Output {
    std::string out;
    std::string err;
    int status = -1;
};

void read_all(int fd, std::string& into) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        into.append(buffer, static_cast<std::size_t>(n));
}

[[noreturn]] void exec_child(const std::vector<std::string>& args, int out_fd, int err_fd) {
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Reads both pipes as the child writes, so that neither can fill up and block it.
void drain_pipes(int out_fd, int err_fd, Output& output) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* targets[2] = {&output.out, &output.err};
    int open_fds = 2;
    while (open_fds > 0) {
        if (poll(fds, 2, 10000) <= 0) return;  // a stuck host: its output is incomplete
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            } else {  // end of file, or EIO from a terminal whose other side closed
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
}

Output run_host(const std::vector<std::string>& args, Sink sink) {
    Output output;
    int out_fd[2], err_fd[2];  // [0] is read by this process, [1] given to the host
    if (sink == Sink::PIPE) {
        if (pipe2(out_fd, O_CLOEXEC) != 0 || pipe2(err_fd, O_CLOEXEC) != 0) return output;
    } else if (sink == Sink::TERMINAL) {
        // Raw mode, so that the terminal passes the bytes through unchanged.
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&out_fd[0], &out_fd[1], nullptr, &raw, nullptr) != 0) return output;
        if (pipe2(err_fd, O_CLOEXEC) != 0) return output;
        fcntl(out_fd[0], F_SETFD, FD_CLOEXEC);
        fcntl(out_fd[1], F_SETFD, FD_CLOEXEC);
    } else {
        FILE* out_file = std::tmpfile();
        FILE* err_file = std::tmpfile();
        if (!out_file || !err_file) return output;
        out_fd[0] = out_fd[1] = dup(fileno(out_file));
        err_fd[0] = err_fd[1] = dup(fileno(err_file));
        std::fclose(out_file);
        std::fclose(err_file);
    }

    std::fflush(nullptr);  // nothing of this process may be written twice
    pid_t child = fork();
    if (child == 0) exec_child(args, out_fd[1], err_fd[1]);

    if (sink != Sink::FILE) {
        close(out_fd[1]);
        close(err_fd[1]);
        drain_pipes(out_fd[0], err_fd[0], output);
        waitpid(child, &output.status, 0);
    } else {
        waitpid(child, &output.status, 0);
        lseek(out_fd[0], 0, SEEK_SET);
        lseek(err_fd[0], 0, SEEK_SET);
        read_all(out_fd[0], output.out);
        read_all(err_fd[0], output.err);
        close(out_fd[0]);
        close(err_fd[0]);
    }
    return output;
}

// Splits into lines; the banner's closing words are free, so its line is
// replaced by BANNER. A last line without its newline is kept with a marker.
Lines lines_of(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no newline>");
            break;
        }
        std::string line = text.substr(start, end - start);
        if (line.rfind("Corvane V" CORVANE_PROJECT_VERSION " ", 0) == 0) line = BANNER;
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The host's lines (they start with "host") and the library's lines, each in
// their order.
std::pair<Lines, Lines> by_author(const Lines& lines) {
    std::pair<Lines, Lines> split;
    for (const std::string& line : lines)
        (line.rfind("host", 0) == 0 ? split.first : split.second).push_back(line);
    return split;
}

// The library's parse errors depend on this machine's files; host lines must
// not depend on whether they appear.
Lines without_parse_errors(const Lines& lines) {
    Lines kept;
    for (const std::string& line : lines) {
        if (line != "Invalid argument: stoi" && line != "Out of Range error: stoi")
            kept.push_back(line);
    }
    return kept;
}

struct HostCase {
    const char* label;
    std::vector<std::string> args;
    Lines out;
    Lines err;
    bool machine_dependent_err;  // drop the library's parse errors before comparing
    bool in_call_order;          // false: stdio sync off, each side's lines in order
};

const Lines NARROW_OUT = {"host 1 printf", "host 2 cout",  BANNER,          "host 3 printf",
                          "host 4 cout",   NOTICE_A,       "host 5 printf", "Getting cpu info",
                          "host 6 cout",   "host 7 printf"};
const Lines NARROW_ERR = {"host err 1 fprintf", "host err 2 cerr"};
const Lines WIDE_OUT = {"host 1 wcout", "host 2 wprintf", BANNER,           "host 3 wprintf",
                        "host 4 wcout", NOTICE_A,         "host 5 wprintf", "Getting cpu info",
                        "host 6 wcout", "host 7 wprintf"};
const Lines WIDE_ERR = {"host err 1 fwprintf", "host err 2 wcerr"};
const Lines MINIMAL_OUT = {BANNER,
                           "host 1 printf",
                           "host 2 cout",
                           "Getting cpu info",
                           "host 3 printf linux=1 cpu=1",
                           "host 4 cout"};
const Lines SINK_OUT = {"host out 1", "library out", "host out 2"};
const Lines SINK_ERR = {"host err 1", "Invalid argument: stoi", "host err 2",
                        "Out of Range error: stoi", "host err 3"};

const HostCase HOSTS[] = {
    {"Narrow", {NARROW_HOST}, NARROW_OUT, NARROW_ERR, true, true},
    {"NarrowUnsynced", {NARROW_HOST, "unsynced"}, NARROW_OUT, NARROW_ERR, true, false},
    {"Wide", {WIDE_HOST}, WIDE_OUT, WIDE_ERR, true, true},
    {"WideUnsynced", {WIDE_HOST, "unsynced"}, WIDE_OUT, WIDE_ERR, true, false},
    {"FirstOutputAfterInit", {MINIMAL_HOST}, MINIMAL_OUT, {}, true, true},
    {"SinkNarrow", {SINK_HOST}, SINK_OUT, SINK_ERR, false, true},
    {"SinkNarrowBufferedErr", {SINK_HOST, "buffered"}, SINK_OUT, SINK_ERR, false, true},
    {"SinkNarrowUnsynced", {SINK_HOST, "unsynced"}, SINK_OUT, SINK_ERR, false, false},
    {"SinkWide", {SINK_HOST, "wide"}, SINK_OUT, SINK_ERR, false, true},
    {"SinkWideBufferedErr", {SINK_HOST, "wide", "buffered"}, SINK_OUT, SINK_ERR, false, true},
    {"SinkWideUnsynced", {SINK_HOST, "wide", "unsynced"}, SINK_OUT, SINK_ERR, false, false},
};

class HostConsoleTest : public testing::TestWithParam<std::tuple<HostCase, Sink>> {};

TEST_P(HostConsoleTest, LinesCompleteAndInOrder) {
    const HostCase& host = std::get<0>(GetParam());
    const Output output = run_host(host.args, std::get<1>(GetParam()));

    ASSERT_TRUE(WIFEXITED(output.status)) << "status " << output.status;
    EXPECT_EQ(WEXITSTATUS(output.status), 0) << "host writes failed\n" << output.err;
    Lines err = lines_of(output.err);
    if (host.machine_dependent_err) err = without_parse_errors(err);
    if (host.in_call_order) {
        EXPECT_EQ(lines_of(output.out), host.out) << output.out;
        EXPECT_EQ(err, host.err) << output.err;
    } else {
        EXPECT_EQ(by_author(lines_of(output.out)), by_author(host.out)) << output.out;
        EXPECT_EQ(by_author(err), by_author(host.err)) << output.err;
    }
}

std::string case_name(const testing::TestParamInfo<std::tuple<HostCase, Sink>>& info) {
    const char* const sink_names[] = {"_Pipe", "_File", "_Terminal"};
    return std::string(std::get<0>(info.param).label) +
           sink_names[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostConsoleTest,
                         testing::Combine(testing::ValuesIn(HOSTS),
                                          testing::Values(Sink::PIPE, Sink::FILE, Sink::TERMINAL)),
                         case_name);

}  // namespace
