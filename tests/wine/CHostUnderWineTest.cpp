// CorvaneC.dll under Wine, as a Windows game under Proton loads it: the C
// host built with MinGW, run under wine64 on made-up machines mounted in a
// private mount namespace, must print what the Linux C host prints on the
// same machine, line for line and on both streams. The one difference: the
// Wine answer is 1, without the Linux library's "not supported" notice. The
// same holds in a prefix without its Z: drive: the files are read through
// Wine's "\\?\unix" paths, which need no drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "HandheldFixtures.h"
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
// texts of one through a console sink. The flag look-ups include a word's
// prefix ("ss"), which must not match.
const std::vector<std::string> EVERY_QUERY = {
    "cpu",         "flags",      "has-flag:sse2", "has-flag:avx2", "has-flag:no-such-flag",
    "device",      "os",         "battery",       "docked",        "criteria",
    "linux",       "wine",       "version",       "arguments",     "sink:device",
    "sink:cpu",    "sink-swaps", "report",        "report-sizes",  "has-flag:ht",
    "has-flag:ss", "hardware",    "controllers"};

// What the Windows host must print, from the Linux host's lines: the same,
// but for the Wine query after cv_init(), which answers 1 without the Linux
// library's notice (before cv_init() both fail alike), and the machine
// report, which says so too: "wine" true among the answers, Wine's version
// for the system's "wine" (null on Linux), the root the Linux files were read
// through in its "answered_by", no notice among the texts, and so another
// size.
std::vector<std::string> expected_under_wine(const std::vector<std::string>& linux_lines) {
    const std::string NOTICE = "This feature is not supported on unix systems yet.";
    std::vector<std::string> expected;
    bool in_wine_query = false;
    bool notice_left_out = false;
    bool in_report = false;
    for (const std::string& line : linux_lines) {
        if (line.rfind("host: query ", 0) == 0) {
            in_wine_query = line == "host: query wine";
            notice_left_out = false;
        }
        if (line == "c.report.begin") in_report = true;
        if (line == "c.report.end") in_report = false;
        if (in_wine_query && line == NOTICE) {
            notice_left_out = true;
            continue;
        }
        if (in_report) {
            if (line.find("\"text\": \"" + NOTICE + "\\n\"}") != std::string::npos) continue;
            if (line == "    \"wine\": null") {
                expected.push_back("    \"wine\": <Wine's version>");
                continue;
            }
            if (line == "    \"answered_by\": \"linux\",") {
                expected.push_back("    \"answered_by\": \"linux via \\\\\\\\?\\\\unix\",");
                continue;
            }
            if (line == "    \"wine\": false,") {
                expected.push_back("    \"wine\": true,");
                continue;
            }
        }
        if (line.rfind("c.report.needed=", 0) == 0) {
            expected.push_back("c.report.needed=<its size>");
            continue;
        }
        expected.push_back(notice_left_out && line == "wine=0" ? "wine=1" : line);
    }
    return expected;
}

// The Windows host's lines, with Wine's version and the report's size
// (which follows from it) in the words expected_under_wine() gives them.
std::vector<std::string> comparable(const std::vector<std::string>& wine_lines) {
    std::vector<std::string> lines;
    for (const std::string& line : wine_lines) {
        const std::string WINE = "    \"wine\": \"";
        if (line.rfind(WINE, 0) == 0 && line.size() > WINE.size() + 1 && line.back() == '"') {
            lines.push_back("    \"wine\": <Wine's version>");
        } else if (line.rfind("c.report.needed=", 0) == 0) {
            lines.push_back("c.report.needed=<its size>");
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}

void expect_clean_run(const MountNamespace::Result& result, const std::string& who) {
    EXPECT_EQ(result.setup_error, "") << who;
    EXPECT_FALSE(result.timed_out) << who;
    EXPECT_EQ(result.signal, 0) << who;
    EXPECT_EQ(result.exit_code, 0) << who << "\n" << result.out << result.err;
}

// Runs both hosts with `arguments` on `fixtures` and compares them.
void expect_same_as_linux(Wine& wine, const std::map<std::string, std::string>& fixtures,
                          const std::vector<std::string>& arguments,
                          const Wine::Options& options = Wine::Options()) {
    MountNamespace machine(wine.with_wine_files(fixtures));
    std::vector<std::string> linux_argv = {LINUX_C_HOST};
    std::vector<std::string> windows_argv = {wine.windows_file(WINDOWS_C_HOST)};
    linux_argv.insert(linux_argv.end(), arguments.begin(), arguments.end());
    windows_argv.insert(windows_argv.end(), arguments.begin(), arguments.end());

    const MountNamespace::Result on_linux = machine.run(linux_argv, 30000);
    expect_clean_run(on_linux, "Linux C host");
    const MountNamespace::Result under_wine = wine.run(machine, windows_argv, 60000, options);
    expect_clean_run(under_wine, "Windows C host under Wine");

    const std::vector<std::string> expected = expected_under_wine(lines_of(on_linux.out));
    const std::vector<std::string> got = comparable(lines_of(under_wine.out));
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

class CHostUnderWine : public testing::TestWithParam<Machine> {
protected:
    void SetUp() override {
        std::string why;
        wine_ = Wine::get(why);
        if (wine_ == nullptr) GTEST_SKIP() << why;
    }

    void expect_same_as_linux(const std::vector<std::string>& arguments,
                              const Wine::Options& options = Wine::Options()) {
        ::expect_same_as_linux(*wine_, fixtures_of(GetParam(), tmp_), arguments, options);
    }

    Wine* wine_ = nullptr;
    TempDir tmp_;
};

TEST_P(CHostUnderWine, PrintsWhatTheLinuxHostPrints) { expect_same_as_linux(EVERY_QUERY); }

// Players' and per-game prefixes may have no Z: drive.
TEST_P(CHostUnderWine, PrintsWhatTheLinuxHostPrintsWithoutZDrive) {
    Wine::Options options;
    options.without_z_drive = true;
    expect_same_as_linux(EVERY_QUERY, options);
}

// Before cv_init() every query fails as on Linux.
TEST_P(CHostUnderWine, BeforeInitFailsAsOnLinux) {
    // Not report-sizes, whose sizes before cv_init() are the report's of a
    // library that is not set up, with texts of their own.
    std::vector<std::string> arguments = {"--no-init"};
    for (const std::string& query : EVERY_QUERY) {
        if (query != "report-sizes") arguments.push_back(query);
    }
    expect_same_as_linux(arguments);
}

INSTANTIATE_TEST_SUITE_P(Machines, CHostUnderWine,
                         testing::Values(machines::DOCKED_DECK, machines::HANDHELD_DECK,
                                         machines::LAPTOP, machines::DESKTOP,
                                         machines::STEAMOS_DESKTOP),
                         [](const testing::TestParamInfo<Machine>& info) {
                             return std::string(info.param.name);
                         });

// A Windows game under Proton on a handheld of every family of the table,
// in the hand, charging, at a desk and before a TV: the hardware record,
// the controllers, the dock signals and the machine report (with the panel's EDID) as the
// native C interface gives them, which agree with each other there.
class CHostUnderWineOnHandheld : public testing::TestWithParam<const char*> {};

TEST_P(CHostUnderWineOnHandheld, PrintsWhatTheLinuxHostPrints) {
    std::string why;
    Wine* wine = Wine::get(why);
    if (wine == nullptr) GTEST_SKIP() << why;
    for (handhelds::Situation s : handhelds::SITUATIONS) {
        SCOPED_TRACE(handhelds::situation_name(s));
        TempDir files;
        expect_same_as_linux(*wine, fixtures_of(handhelds::machine(GetParam()), s, files),
                             {"hardware", "controllers", "device", "docked", "criteria",
                              "report"});
    }
}

INSTANTIATE_TEST_SUITE_P(Handhelds, CHostUnderWineOnHandheld,
                         testing::Values("SteamDeckOled", "LegionGo", "LegionGoS", "RogAllyX",
                                         "ClawA1M", "ZotacZone", "GpdWinMini", "Ayaneo2S",
                                         "OneXFlyF1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
