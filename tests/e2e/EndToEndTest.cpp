// The built library as a host sees it, on made-up machines: fixture files
// over /proc/cpuinfo, /etc/os-release and /sys/class/power_supply.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Lines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

// The tests append "/cpuinfo/", "/os-release/" or "/topology/" and a file name to this path, so
// moving one of those folders means changing each place that builds such a path.
const std::string FIXTURES = CORVANE_FIXTURES_DIR;
// Only run_host() starts this program. The harness tests run plain system commands instead, so a
// fault in the library cannot make them fail.
const std::string HOST = E2E_HOST_PATH;

// Runs the host with `queries` over the fixtures and checks that it ran to the end.
MountNamespace::Result run_host(const std::map<std::string, std::string>& fixtures,
                                std::vector<std::string> queries) {
    // The program to start is the first argument, so {"cpu"} becomes {HOST, "cpu"}. The list is
    // taken by value, which leaves a HostCase's own queries unchanged.
    queries.insert(queries.begin(), HOST);
    MountNamespace::Result result = MountNamespace(fixtures).run(queries);
    // gtest's ASSERT macros need a void function, so these are EXPECTs: a failure is recorded, the
    // result is still returned and the caller goes on to its own checks.
    EXPECT_EQ(result.setup_error, "");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    // Stderr is shown on failure but not judged here, because a scenario such as UnreadableCpuinfo
    // exits with 0 and still expects error lines. Tests that need silence compare err themselves.
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
}

// Base of the tests that take no parameter. Where mount namespaces are unavailable they are
// skipped, not failed: a skip in SetUp() keeps the test body from running.
class EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    // gtest builds a new fixture object for each test, so files written here are not shared
    // between tests, and the object lasts until the body, with its runs, is over.
    TempDir tmp;
};

TEST_F(EndToEnd, HarnessSeparatesStreamsAndReportsExitCode) {
    MountNamespace ns({});
    // The shell writes a different word to each stream, so mixed or swapped streams would show.
    // Exit code 3 can't be mistaken for success or for the shell's own 127, command not found.
    MountNamespace::Result r = ns.run({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(r.setup_error, "");
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(r.timed_out);
}

TEST_F(EndToEnd, HarnessKillsAHangingProgram) {
    // The limit of 300 must run out well before the 30 seconds of sleep. Otherwise the program
    // would end by itself, with timed_out false and no signal.
    MountNamespace::Result r = MountNamespace({}).run({"/bin/sleep", "30"}, 300);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.signal, SIGKILL);
}

TEST_F(EndToEnd, HarnessShowsFixturesAndHidesTheRest) {
    const std::string cpuinfo = tmp.write("cpuinfo", "model name\t: Fixture CPU\n");
    const std::string os_release = tmp.write("os-release", "NAME=Fixture\n");
    // This directory stays empty: its name in the listing is all that the test looks for.
    const std::string power = tmp.make_dir("power_supply/BAT3");
    tmp.write("drm/card1-DP-2/status", "connected\n");
    tmp.write("dmi/sys_vendor", "Valve\n");
    const std::string input = tmp.write("devices", "I: Bus=0003\n");
    MountNamespace ns({{"/proc/cpuinfo", cpuinfo},
                       {"/etc/os-release", os_release},
                       {"/sys/class/power_supply", tmp / "power_supply"},
                       {"/sys/class/drm", tmp / "drm"},
                       {"/sys/class/dmi/id", tmp / "dmi"},
                       {"/proc/bus/input/devices", input}});
    // Given several directories, ls prints a heading for each, sorts the names and puts a blank
    // line between the blocks, which is where the headings and blank lines of the expected text
    // come from.
    MountNamespace::Result r =
        ns.run({"/bin/sh", "-c",
                "cat /proc/cpuinfo /etc/os-release; ls /etc /sys/class /sys/class/power_supply; "
                "cat /sys/class/drm/card1-DP-2/status /sys/class/dmi/id/sys_vendor "
                "/proc/bus/input/devices"});
    EXPECT_EQ(r.setup_error, "");
    // The comparison is exact, so a single entry of the real machine left in /etc or /sys/class
    // would fail it. Files and whole directories are both covered as sources.
    EXPECT_EQ(
        r.out,
        "model name\t: Fixture CPU\nNAME=Fixture\n/etc:\nos-release\n\n/sys/class:\ndmi\ndrm\n"
        "power_supply\n\n/sys/class/power_supply:\nBAT3\nconnected\nValve\nI: Bus=0003\n")
        << r.err;
}

TEST_F(EndToEnd, HarnessReportsASetupFailure) {
    // The source file is never written, so the bind cannot succeed. run_host() depends on such a
    // failure arriving in setup_error, where it can't pass for an answer of the program.
    MountNamespace::Result r =
        MountNamespace({{"/proc/cpuinfo", tmp / "no-such-file"}}).run({"/bin/true"});
    EXPECT_NE(r.setup_error.find("bind"), std::string::npos) << r.setup_error;
}

// ---- Scenarios: the host's whole output on made-up machines ----

const std::string BANNER_START = "Corvane V" CORVANE_PROJECT_VERSION " ";
// The word "stoi" is the message libstdc++ gives its std::invalid_argument. Rows in which two
// queries meet the same empty input expect this line twice.
const std::string INVALID = "Invalid argument: stoi\n";

// A /sys/class/power_supply layout: files relative to it.
using Layout = std::vector<std::pair<std::string, std::string>>;

// The scenario still creates the power_supply directory and binds it empty, so a battery of the
// machine running the tests stays out of sight.
const Layout NO_BATTERY = {};
const Layout LAPTOP_BAT1_CHARGING = {
    {"BAT1/status", "Charging\n"}, {"BAT1/capacity", "99\n"}, {"AC/online", "1\n"}};
// The Steam Deck's layout: BAT1 and the ACAD adapter, no BAT0.
const Layout STEAM_DECK_CHARGING = {
    {"BAT1/status", "Charging\n"}, {"BAT1/capacity", "80\n"}, {"ACAD/online", "1\n"}};
// The values come back in the battery answer: ACAD/online 0 as is_connected_to_ac=0 and capacity
// 64 as battery_percent=64.
const Layout STEAM_DECK_DISCHARGING = {
    {"BAT1/status", "Discharging\n"}, {"BAT1/capacity", "64\n"}, {"ACAD/online", "0\n"}};

// Rows of HOST_CASES fill this by position, so a new or moved field has to be matched in each row.
struct HostCase {
    // Ends up in the gtest test name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::string cpuinfo;     // fixture under cpuinfo/, or "/dev/null" for an unreadable file
    std::string os_release;  // fixture under os-release/, or "" for none at all
    Layout power_supply;
    // Passed to the host in this order, and `lines` has to list the answers in the same order.
    std::vector<std::string> queries;
    // Leave out any "cpu.flags=" line, since the test removes those before comparing;
    // "cpu.flag_count=" lines stay and must be listed.
    std::vector<std::string> lines;  // stdout after "init=1", before "host: after"
    // Compared whole, so "" demands a silent stderr.
    std::string err;                 // all of stderr
};

// Joins the parts in order, so that a shared block can stand between a row's own lines. For
// DesktopWithoutBattery, 2 + 3 + 12 lines give 17.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The answer expected in the rows without a battery that ask for the device, even with a laptop's
// processor. In ChargingLaptopOnBat1 a desktop processor with a battery gives LAPTOP instead.
const std::vector<std::string> DESKTOP_DEVICE = {"device.platform=LINUX", "device.device=DESKTOP",
                                                 "device.steam_deck_model=NONE"};

// Rows use the strings, layouts and concat() defined above. Objects at namespace scope are
// initialized in the order of their definition within a file, so those must stay ahead of this
// table. "Getting cpu info" is expected again for each query that needs the processor, not once
// per run.
const HostCase HOST_CASES[] = {
    {"DesktopWithoutBattery",
     "intel-i7-1165g7-laptop-8t.cpuinfo",
     "debian-13.os-release",
     NO_BATTERY,
     {"device", "battery", "os"},
     concat({{"host: query device", "Getting cpu info"},
             DESKTOP_DEVICE,
             {"host: query battery", "battery.has_battery=0", "battery.is_connected_to_ac=0",
              "battery.battery_percent=0", "host: query os", "os.name=Debian GNU/Linux",
              "os.version=13", "os.id=debian", "os.version_id=13", "os.version_codename=trixie",
              "os.pretty_name=Debian GNU/Linux 13 (trixie)", "os.variant_id="}}),
     ""},
    {"ChargingLaptopOnBat1",
     "amd-ryzen7-2700x-desktop-16t.cpuinfo",
     "ubuntu-24.04.os-release",
     LAPTOP_BAT1_CHARGING,
     {"device", "battery", "docked", "cpu"},
     {"host: query device",
      "Getting cpu info",
      "device.platform=LINUX",
      "device.device=LAPTOP",
      "device.steam_deck_model=NONE",
      "host: query battery",
      "battery.has_battery=1",
      "battery.is_connected_to_ac=1",
      "battery.battery_percent=99",
      "host: query docked",
      "Getting cpu info",
      "Error: Dock detection is currently only supported on Steam Decks.",
      "docked=0",
      "host: query cpu",
      "Getting cpu info",
      "cpu.vendor_id=AuthenticAMD",
      "cpu.model_name=AMD Ryzen 7 2700X Eight-Core Processor",
      "cpu.physical_cores=8",
      "cpu.logical_cores=16",
      "cpu.flag_count=114"},
     ""},
    // The model is known from the processor, so the OS file is not read (its
    // missing VERSION would print on stderr).
    {"SteamDeckLcd",
     "steam-deck-lcd-apu-0405.cpuinfo",
     "steamos-3.7.16.os-release",
     STEAM_DECK_DISCHARGING,
     {"device", "battery", "cpu"},
     {"host: query device", "Getting cpu info",
      "Steam Deck detected by CPU model name: amd custom apu 0405.", "device.platform=LINUX",
      "device.device=STEAM_DECK", "device.steam_deck_model=APU_0405", "host: query battery",
      "battery.has_battery=1", "battery.is_connected_to_ac=0", "battery.battery_percent=64",
      "host: query cpu", "Getting cpu info", "cpu.vendor_id=AuthenticAMD",
      "cpu.model_name=AMD Custom APU 0405", "cpu.physical_cores=4", "cpu.logical_cores=8",
      "cpu.flag_count=114"},
     ""},
    {"SteamDeckOled",
     "steam-deck-oled-apu-0932.cpuinfo",
     "steamos-3.7.16.os-release",
     STEAM_DECK_DISCHARGING,
     {"device", "os"},
     {"host: query device", "Getting cpu info",
      "Steam Deck detected by CPU model name: amd custom apu 0932.", "device.platform=LINUX",
      "device.device=STEAM_DECK", "device.steam_deck_model=APU_0932", "host: query os",
      "os.name=SteamOS", "os.version=3", "os.id=steamos", "os.version_id=3.7.16",
      "os.version_codename=holo", "os.pretty_name=SteamOS", "os.variant_id=steamdeck"},
     ""},
    {"SteamOsOnAnUnknownProcessor",
     "amd-ryzen7-2700x-desktop-16t.cpuinfo",
     "steamos-3.6.20.os-release",
     STEAM_DECK_DISCHARGING,
     {"device"},
     {"host: query device", "Getting cpu info", "Steam Deck OS detected but model is unknown.",
      "device.platform=LINUX", "device.device=STEAM_DECK", "device.steam_deck_model=UNKNOWN"},
     ""},
    // Charging scores 3 of the 9 needed; with no display connectors and no
    // input devices the other criteria give nothing, silently.
    {"ChargingSteamDeckIsNotDocked",
     "steam-deck-lcd-apu-0405.cpuinfo",
     "steamos-3.7.16.os-release",
     STEAM_DECK_CHARGING,
     {"battery", "docked"},
     {"host: query battery", "battery.has_battery=1", "battery.is_connected_to_ac=1",
      "battery.battery_percent=80", "host: query docked", "Getting cpu info",
      "Steam Deck detected by CPU model name: amd custom apu 0405.", "docked=0"},
     ""},
    {"UnreadableCpuinfo",
     "/dev/null",
     "debian-13.os-release",
     NO_BATTERY,
     {"cpu", "device"},
     concat({{"host: query cpu", "Getting cpu info",
              "cpu.vendor_id=", "cpu.model_name=", "cpu.physical_cores=0", "cpu.logical_cores=0",
              "cpu.flag_count=0", "host: query device", "Getting cpu info"},
             DESKTOP_DEVICE}),
     INVALID + INVALID},
    {"NoOsReleaseAtAll",
     "intel-i7-1165g7-laptop-8t.cpuinfo",
     "",
     NO_BATTERY,
     {"os", "device"},
     concat({{"host: query os", "os.name=", "os.version=0", "os.id=", "os.version_id=",
              "os.version_codename=", "os.pretty_name=", "os.variant_id=", "host: query device",
              "Getting cpu info"},
             DESKTOP_DEVICE}),
     INVALID + INVALID},
    {"PlatformQueries",
     "intel-i7-1165g7-laptop-8t.cpuinfo",
     "debian-13.os-release",
     NO_BATTERY,
     {"linux", "wine"},
     {"host: query linux", "linux=1", "host: query wine",
      "This feature is not supported on unix systems yet.", "wine=0"},
     ""},
};

// Parameterized twin of EndToEnd with the same skip rule; TEST_P needs a class derived from
// TestWithParam.
class HostScenario : public testing::TestWithParam<HostCase> {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    TempDir tmp;
};

TEST_P(HostScenario, Output) {
    const HostCase& c = GetParam();
    // Created before the loop because an empty layout writes no file, and the directory must exist
    // to be bound.
    const std::string power = tmp.make_dir("power_supply");
    for (const auto& [path, content] : c.power_supply) tmp.write("power_supply/" + path, content);
    std::map<std::string, std::string> fixtures = {
        {"/proc/cpuinfo",
         c.cpuinfo == "/dev/null" ? c.cpuinfo : FIXTURES + "/cpuinfo/" + c.cpuinfo},
        {"/etc/os-release", c.os_release.empty() ? "" : FIXTURES + "/os-release/" + c.os_release},
        {"/sys/class/power_supply", power},
        {"/proc/bus/input/devices", tmp.write("input-devices", "")},
        {"/run/host/os-release", ""},  // not in a container
    };
    // With no /etc/os-release the library falls back to /usr/lib/os-release.
    if (c.os_release.empty()) fixtures["/usr/lib/os-release"] = "/dev/null";

    // In the map an empty source stands for a path that is absent, while /dev/null gives a file
    // that reads as empty. NoOsReleaseAtAll uses the first for /etc/os-release and the second for
    // /usr/lib/os-release.
    MountNamespace::Result r = run_host(fixtures, c.queries);

    std::vector<std::string> lines = lines_of(r.out);
    // The banner's closing words are the library's own choice.
    for (std::string& line : lines) {
        // rfind() with position 0 tests for a prefix. A banner with another version is not
        // replaced, so it fails the comparison below.
        if (line.rfind(BANNER_START, 0) == 0) line = "<banner>";
    }
    // Flag lists are long; their count is checked instead.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("cpu.flags=", 0) == 0; }),
                lines.end());
    // The frame around each scenario: the banner must come before init's result, and "host: after"
    // shows that the host outlived its last query.
    std::vector<std::string> expected = {"host: before", "<banner>", "init=1"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("host: after");
    // Whole lists are compared, so an extra, missing or reordered line fails as much as a wrong
    // value.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Machines, HostScenario, testing::ValuesIn(HOST_CASES),
                         [](const testing::TestParamInfo<HostCase>& info) {
                             // Gives names such as Machines/HostScenario.Output/SteamDeckLcd in
                             // place of a bare index.
                             return std::string(info.param.name);
                         });

TEST_F(EndToEnd, FlagsReachTheHostWhole) {
    MountNamespace::Result r = run_host(
        {{"/proc/cpuinfo", FIXTURES + "/cpuinfo/steam-deck-lcd-apu-0405.cpuinfo"}}, {"cpu"});
    // Covers the text that the scenarios drop. The three searches look at the start, the middle
    // and the end of the list, so a shortened one is noticed; the newline before the key ties it
    // to the start of a line.
    EXPECT_NE(r.out.find("\ncpu.flags=3dnowprefetch abm "), std::string::npos) << r.out;
    // The spaces on both sides keep this short name from matching inside a longer flag.
    EXPECT_NE(r.out.find(" ht "), std::string::npos);
    EXPECT_NE(r.out.find(" xsaves\n"), std::string::npos);
}

TEST_F(EndToEnd, CarriageReturnsReachTheHost) {
    MountNamespace::Result r =
        run_host({{"/proc/cpuinfo", FIXTURES + "/cpuinfo/intel-i7-4800mq-laptop-8t-crlf.cpuinfo"},
                  {"/etc/os-release", FIXTURES + "/os-release/slackware-15.0.os-release"}},
                 {"cpu", "os"});
    // In this literal "\\r" is a backslash and an r: the host prints a carriage return as those
    // two visible characters. The core counts must still come out as plain 4 and 8.
    EXPECT_NE(r.out.find("\ncpu.vendor_id=GenuineIntel\\r\n"
                         "cpu.model_name=Intel(R) Core(TM) i7-4800MQ CPU @ 2.70GHz\\r\n"
                         "cpu.physical_cores=4\ncpu.logical_cores=8\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nos.name=Slackware\\r\n"), std::string::npos) << r.out;
    // The quoted VERSION keeps its carriage return and so its quotes: the
    // number comes from VERSION_ID ("15.0\r"), with no error line.
    EXPECT_NE(r.out.find("\nos.version=15\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(EndToEnd, UsrLibOsReleaseWhenEtcHasNone) {
    // The fixture is bound over an existing file, so the test needs one at this path. F_OK asks
    // for existence alone, not for read permission.
    if (::access("/usr/lib/os-release", F_OK) != 0) {
        GTEST_SKIP() << "this machine has no /usr/lib/os-release to bind over";
    }
    MountNamespace::Result r =
        run_host({{"/etc/os-release", ""},
                  {"/usr/lib/os-release", FIXTURES + "/os-release/steamos-3.6.20.os-release"}},
                 {"os"});
    // With /etc/os-release hidden, these values have to come from the SteamOS fixture bound over
    // /usr/lib/os-release.
    EXPECT_NE(r.out.find("\nos.name=SteamOS\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nos.variant_id=steamdeck\n"), std::string::npos) << r.out;
}

// An Arm machine's cores as its topology files count them, in a namespace
// whose /proc/cpuinfo and /sys/devices/system/cpu are a fixture machine's;
// an x86 file over the same files is read as ever.
TEST_F(EndToEnd, ArmCoresByTheTopologyFiles) {
    struct Case {
        const char* cpuinfo;   // under fixtures/cpuinfo/
        const char* topology;  // under fixtures/topology/, the machine's /sys/devices/system/cpu
        // Searched for as one block, so the lines must be adjacent and in this order. The newlines
        // at both ends make the matches whole lines: 4 cores can't match 40.
        const char* lines;
    };
    // With four threads to a core, 16 threads make 4 cores; the second machine has 20 of each. The
    // last row pairs an x86 file with the first row's topology and must still give 8 cores, where
    // that topology would give 4.
    const Case cases[] = {
        {"made-up-cavium-thunderx2-smt4-16t.cpuinfo", "made-up-cavium-thunderx2-smt4-16t",
         "\ncpu.vendor_id=Cavium\ncpu.model_name=ThunderX2-99xx\n"
         "cpu.physical_cores=4\ncpu.logical_cores=16\n"},
        {"nvidia-gb10-x925-a725-20t.cpuinfo", "nvidia-gb10-x925-a725-20t",
         "\ncpu.vendor_id=ARM\ncpu.model_name=Cortex-X925 + Cortex-A725\n"
         "cpu.physical_cores=20\ncpu.logical_cores=20\n"},
        {"amd-ryzen7-2700x-desktop-16t.cpuinfo", "made-up-cavium-thunderx2-smt4-16t",
         "\ncpu.physical_cores=8\ncpu.logical_cores=16\n"},
    };
    for (const Case& c : cases) {
        // Adds the file name to failures inside the loop, those recorded in run_host() included.
        SCOPED_TRACE(c.cpuinfo);
        MountNamespace::Result r =
            run_host({{"/proc/cpuinfo", FIXTURES + "/cpuinfo/" + c.cpuinfo},
                      {"/sys/devices/system/cpu", FIXTURES + "/topology/" + c.topology}},
                     {"cpu"});
        EXPECT_NE(r.out.find(c.lines), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(EndToEnd, QueriesBeforeInitAnswerNothing) {
    // "--no-init" travels in the query list but has to come first, right after the program. No
    // fixtures are needed, because the expected output holds nothing read from the machine.
    MountNamespace::Result r = run_host({}, {"--no-init", "device", "cpu"});
    // Neither a banner nor "init=1" appears. Each query prints its failure on stdout and a null
    // answer, and the host carries on to the next one and still exits with 0.
    EXPECT_EQ(r.out,
              "host: before\nhost: query device\nFailed to get platform utilities!\ndevice=null\n"
              "host: query cpu\nFailed to get platform utilities!\ncpu=null\nhost: after\n");
    EXPECT_EQ(r.err, "");
}

}  // namespace
