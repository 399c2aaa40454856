// CorvaneC.dll under Wine, as a Windows game under Proton loads it: the C
// host built with MinGW, run under wine64 on made-up machines mounted in a
// private mount namespace, must print what the Linux C host prints on the
// same machine, line for line and on both streams. The one difference: the
// Wine answer is 1, without the Linux library's "not supported" notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"
#include "Wine.h"

// A machine by its name in a test's failure message.
void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.name; }

namespace {

const std::string LINUX_C_HOST = C_HOST_PATH;
const char* const WINDOWS_C_HOST = "bin/corvane-c-host.exe";

// Every query of the C host that reads the machine, in one run, and the
// texts of one through a console sink.
const std::vector<std::string> EVERY_QUERY = {
    "cpu",      "flags",     "has-flag:sse2", "has-flag:avx2", "has-flag:no-such-flag",
    "device",   "os",        "battery",       "docked",        "criteria",
    "linux",    "wine",      "version",       "arguments",     "sink:device",
    "sink:cpu", "sink-swaps"};

// What the Windows host must print, from the Linux host's lines: the same,
// but for the Wine query after cv_init(), which answers 1 without the Linux
// library's notice. (Before cv_init() both fail alike.)
std::vector<std::string> expected_under_wine(const std::vector<std::string>& linux_lines) {
    const std::string NOTICE = "This feature is not supported on unix systems yet.";
    std::vector<std::string> expected;
    bool in_wine_query = false;
    bool notice_left_out = false;
    for (const std::string& line : linux_lines) {
        if (line.rfind("host: query ", 0) == 0) {
            in_wine_query = line == "host: query wine";
            notice_left_out = false;
        }
        if (in_wine_query && line == NOTICE) {
            notice_left_out = true;
            continue;
        }
        expected.push_back(notice_left_out && line == "wine=0" ? "wine=1" : line);
    }
    return expected;
}

void expect_clean_run(const MountNamespace::Result& result, const std::string& who) {
    EXPECT_EQ(result.setup_error, "") << who;
    EXPECT_FALSE(result.timed_out) << who;
    EXPECT_EQ(result.signal, 0) << who;
    EXPECT_EQ(result.exit_code, 0) << who << "\n" << result.out << result.err;
}

class CHostUnderWine : public testing::TestWithParam<Machine> {
protected:
    void SetUp() override {
        std::string why;
        wine_ = Wine::get(why);
        if (wine_ == nullptr) GTEST_SKIP() << why;
    }

    // Runs both hosts with `arguments` on the machine and compares them.
    void expect_same_as_linux(const std::vector<std::string>& arguments) {
        MountNamespace machine(wine_->with_wine_files(fixtures_of(GetParam(), tmp_)));
        std::vector<std::string> linux_argv = {LINUX_C_HOST};
        std::vector<std::string> windows_argv = {wine_->windows_file(WINDOWS_C_HOST)};
        linux_argv.insert(linux_argv.end(), arguments.begin(), arguments.end());
        windows_argv.insert(windows_argv.end(), arguments.begin(), arguments.end());

        const MountNamespace::Result on_linux = machine.run(linux_argv, 30000);
        expect_clean_run(on_linux, "Linux C host");
        const MountNamespace::Result under_wine = wine_->run(machine, windows_argv);
        expect_clean_run(under_wine, "Windows C host under Wine");

        const std::vector<std::string> expected = expected_under_wine(lines_of(on_linux.out));
        const std::vector<std::string> got = lines_of(under_wine.out);
        for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
            const std::string want = i < expected.size() ? expected[i] : "<no line>";
            const std::string have = i < got.size() ? got[i] : "<no line>";
            if (want == have) continue;
            ADD_FAILURE() << "line " << i + 1 << ": expected\n  " << want
                          << "\nbut Wine's host printed\n  " << have;
            break;
        }
        EXPECT_EQ(under_wine.err, on_linux.err);
    }

    Wine* wine_ = nullptr;
    TempDir tmp_;
};

TEST_P(CHostUnderWine, PrintsWhatTheLinuxHostPrints) { expect_same_as_linux(EVERY_QUERY); }

// Before cv_init() every query fails as on Linux.
TEST_P(CHostUnderWine, BeforeInitFailsAsOnLinux) {
    std::vector<std::string> arguments = {"--no-init"};
    arguments.insert(arguments.end(), EVERY_QUERY.begin(), EVERY_QUERY.end());
    expect_same_as_linux(arguments);
}

INSTANTIATE_TEST_SUITE_P(Machines, CHostUnderWine,
                         testing::Values(machines::DOCKED_DECK, machines::HANDHELD_DECK,
                                         machines::LAPTOP, machines::DESKTOP,
                                         machines::STEAMOS_DESKTOP),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
