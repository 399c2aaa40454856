// The built library as a host sees it, on made-up machines: fixture files
// over /proc/cpuinfo, /etc/os-release and /sys/class/power_supply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MountNamespace.h"
#include "TempDir.h"

namespace {

const std::string FIXTURES = CORVANE_FIXTURES_DIR;
const std::string HOST = E2E_HOST_PATH;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Runs the host with `queries` over the fixtures and checks that it ran to the end.
MountNamespace::Result run_host(const std::map<std::string, std::string>& fixtures,
                                std::vector<std::string> queries) {
    queries.insert(queries.begin(), HOST);
    MountNamespace::Result result = MountNamespace(fixtures).run(queries);
    EXPECT_EQ(result.setup_error, "");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
}

class EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    TempDir tmp;
};

TEST_F(EndToEnd, HarnessSeparatesStreamsAndReportsExitCode) {
    MountNamespace ns({});
    MountNamespace::Result r = ns.run({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(r.setup_error, "");
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(r.timed_out);
}

TEST_F(EndToEnd, HarnessKillsAHangingProgram) {
    MountNamespace::Result r = MountNamespace({}).run({"/bin/sleep", "30"}, 300);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.signal, SIGKILL);
}

TEST_F(EndToEnd, HarnessShowsFixturesAndHidesTheRest) {
    const std::string cpuinfo = tmp.write("cpuinfo", "model name\t: Fixture CPU\n");
    const std::string os_release = tmp.write("os-release", "NAME=Fixture\n");
    const std::string power = tmp.make_dir("power_supply/BAT3");
    MountNamespace ns({{"/proc/cpuinfo", cpuinfo},
                       {"/etc/os-release", os_release},
                       {"/sys/class/power_supply", tmp / "power_supply"}});
    MountNamespace::Result r =
        ns.run({"/bin/sh", "-c",
                "cat /proc/cpuinfo /etc/os-release; ls /etc; ls /sys/class/power_supply"});
    EXPECT_EQ(r.setup_error, "");
    EXPECT_EQ(r.out, "model name\t: Fixture CPU\nNAME=Fixture\nos-release\nBAT3\n") << r.err;
}

TEST_F(EndToEnd, HarnessReportsASetupFailure) {
    MountNamespace::Result r =
        MountNamespace({{"/proc/cpuinfo", tmp / "no-such-file"}}).run({"/bin/true"});
    EXPECT_NE(r.setup_error.find("bind"), std::string::npos) << r.setup_error;
}

TEST_F(EndToEnd, DesktopWithoutBattery) {
    MountNamespace::Result r =
        run_host({{"/proc/cpuinfo", FIXTURES + "/cpuinfo/intel-i7-1165g7-laptop-8t.cpuinfo"},
                  {"/etc/os-release", FIXTURES + "/os-release/debian-13.os-release"},
                  {"/sys/class/power_supply", tmp.make_dir("power_supply")}},
                 {"device", "battery"});
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines.front(), "host: before");
    EXPECT_EQ(lines.back(), "host: after");
    EXPECT_NE(r.out.find("device.platform=LINUX\ndevice.device=DESKTOP\n"
                         "device.steam_deck_model=NONE\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("battery.has_battery=0\nbattery.is_connected_to_ac=0\n"
                         "battery.battery_percent=0\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
}

}  // namespace
