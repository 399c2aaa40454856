// corvane-probe --dump of this machine, replayed: the dumped tree mapped over
// the system paths in a private mount namespace must give the same reports
// as the machine itself. This is what a bug report with a dump relies on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <string>
#include <vector>

#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

const std::string PROBE = PROBE_PATH;

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Every system path the library reads, mapped to its copy in `dump`. What the
// dump lacks was missing or unreadable here: a /etc or /sys/class entry is
// then left out of the namespace, and any other file made unreadable.
std::map<std::string, std::string> replay_of(const std::string& dump) {
    const char* const paths[] = {
        "/proc/cpuinfo",  "/etc/os-release",   "/usr/lib/os-release",    "/sys/class/power_supply",
        "/sys/class/drm", "/sys/class/dmi/id", "/proc/bus/input/devices",
        "/run/host/os-release", "/run/host/container-manager"};
    std::map<std::string, std::string> fixtures;
    for (const std::string path : paths) {
        const bool left_out_when_missing =
            path.rfind("/etc/", 0) == 0 || path.rfind("/sys/", 0) == 0 ||
            path.rfind("/run/", 0) == 0;
        if (exists(dump + path)) {
            fixtures[path] = dump + path;
        } else {
            fixtures[path] = left_out_when_missing ? "" : "/dev/null";
        }
    }
    return fixtures;
}

MountNamespace::Result run(const std::map<std::string, std::string>& fixtures,
                           const std::vector<std::string>& argv) {
    MountNamespace::Result r = MountNamespace(fixtures).run(argv);
    EXPECT_EQ(r.setup_error, "");
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
}

class ProbeReplay : public testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    TempDir tmp;
};

TEST_F(ProbeReplay, DumpOfThisMachineGivesTheSameReports) {
    const std::string dump = tmp / "machine";
    ASSERT_EQ(run({}, {PROBE, "--dump", dump}).err, "");
    const std::map<std::string, std::string> fixtures = replay_of(dump);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{PROBE}, {PROBE, "--json", "--flags"}}) {
        SCOPED_TRACE(args.back());
        const std::string replayed = run(fixtures, args).out;
        const std::string here = run({}, args).out;
        // A battery's charge may move between the dump and the run; then the
        // report is taken again and must match one of the two.
        if (replayed != here) {
            ASSERT_EQ(run({}, {PROBE, "--dump", tmp / "again"}).err, "");
            EXPECT_EQ(run(replay_of(tmp / "again"), args).out, run({}, args).out);
        }
        EXPECT_FALSE(replayed.empty());
    }
}

// A FIFO where a file is expected never holds the dump up; it is left out and
// the files beside it are still copied.
TEST_F(ProbeReplay, DumpSkipsFifosWithoutWaiting) {
    const std::string power = tmp.make_dir("power_supply/BAT0");
    tmp.write("power_supply/BAT0/capacity", "57\n");
    ASSERT_EQ(::mkfifo((power + "/status").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((tmp / "cpuinfo").c_str(), 0644), 0);
    const std::string dump = tmp / "machine";

    MountNamespace::Result r = MountNamespace({{"/sys/class/power_supply", tmp / "power_supply"},
                                               {"/proc/cpuinfo", tmp / "cpuinfo"}})
                                   .run({PROBE, "--dump", dump}, 5000);
    ASSERT_EQ(r.setup_error, "");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("/proc/cpuinfo\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/sys/class/power_supply/BAT0/capacity\n"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(dump + "/proc/cpuinfo"));
    EXPECT_FALSE(exists(dump + "/sys/class/power_supply/BAT0/status"));
    EXPECT_TRUE(exists(dump + "/sys/class/power_supply/BAT0/capacity"));
}

// The dock score as a user reads it, on a Steam Deck on its dock with a TV,
// its charger, a USB keyboard, mouse and controller.
TEST_F(ProbeReplay, DockedSteamDeckShowsEachCriterionAndTheScore) {
    const Machine docked = {"DockedDeck",
                            "steam-deck-oled-apu-0932.cpuinfo",
                            "steamos-3.7.16.os-release",
                            DECK_CHARGING,
                            "steam-deck-docked-dp-mst",
                            "steam-deck-docked-usb-kb-mouse-pad.devices",
                            "steam-deck-oled"};
    const std::string report = run(fixtures_of(docked, tmp), {PROBE}).out;
    EXPECT_NE(report.find("Dock\n"
                          "  charging +3:               yes\n"
                          "  external monitor +4:       yes\n"
                          "  non-native resolution +3:  yes\n"
                          "  keyboard +1:               yes\n"
                          "  mouse +2:                  yes\n"
                          "  external controller +3:    yes\n"
                          "  score:                     16 of 9 needed\n"
                          "  docked:                    yes\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("  Steam Deck model:          APU_0932\n"), std::string::npos) << report;
}

}  // namespace

// Inside Steam's runtime container on a Steam Deck: the OS release is the
// host's, the Runtime section the container's, and a dump taken there keeps
// both (the replay shows the same report).
TEST_F(ProbeReplay, InsideSteamsRuntimeContainer) {
    const Machine deck = {"DeckInSniper",
                          "amd-ryzen7-2700x-desktop-16t.cpuinfo",
                          "steamrt-3-sniper.os-release",
                          DECK_DISCHARGING,
                          "steam-deck-handheld",
                          "steam-deck-handheld.devices",
                          "steam-deck-lcd"};
    const std::string fixtures_dir = CORVANE_FIXTURES_DIR;
    std::map<std::string, std::string> container = fixtures_of(deck, tmp);
    container["/usr/lib/os-release"] = fixtures_dir + "/os-release/steamrt-3-sniper.os-release";
    container["/run/host/os-release"] = fixtures_dir + "/os-release/steamos-3.6.20.os-release";
    container["/run/host/container-manager"] = tmp.write("manager", "pressure-vessel\nextra\n");

    const std::string report = run(container, {PROBE}).out;
    EXPECT_NE(report.find("  device class:              STEAM_DECK\n"
                          "  Steam Deck model:          UNKNOWN\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("OS release\n  name:                      \"SteamOS\"\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Runtime\n"
                          "  container manager:         \"pressure-vessel\"\n"
                          "  name:                      \"Steam Runtime\"\n"
                          "  version_id:                \"3\"\n"),
              std::string::npos)
        << report;
    const std::string json = run(container, {PROBE, "--json"}).out;
    EXPECT_NE(json.find("\"runtime\": {\n    \"container_manager\": \"pressure-vessel\",\n"
                        "    \"name\": \"Steam Runtime\",\n    \"version_id\": \"3\"\n  }"),
              std::string::npos)
        << json;

    const std::string dump = tmp / "machine";
    const std::string listed = run(container, {PROBE, "--dump", dump}).out;
    for (const char* path : {"/run/host/os-release\n", "/run/host/container-manager\n"}) {
        EXPECT_NE(listed.find(path), std::string::npos) << listed;
    }
    EXPECT_EQ(run(replay_of(dump), {PROBE}).out, report);
}

// Outside a container the section says so.
TEST_F(ProbeReplay, NoContainer) {
    const Machine laptop = {"Laptop",
                            "intel-i7-1165g7-laptop-8t.cpuinfo",
                            "ubuntu-24.04.os-release",
                            LAPTOP_FULL_ON_AC,
                            "laptop-hdmi-monitor",
                            "laptop-bluetooth-mouse.devices",
                            "laptop-thinkpad-t510"};
    const std::string report = run(fixtures_of(laptop, tmp), {PROBE}).out;
    EXPECT_NE(report.find("Runtime\n  container:                 none\n"), std::string::npos)
        << report;
    EXPECT_NE(run(fixtures_of(laptop, tmp), {PROBE, "--json"}).out.find("\"runtime\": null"),
              std::string::npos);
}

// Two power supplies whose names differ only in a byte that is no UTF-8
// ("x\xfe", "x\xff"): the report keeps them apart, so that its replay reads
// the same battery (the smaller name) and gives the same answers.
TEST_F(ProbeReplay, NamesThatAreNoUtf8StayApart) {
    for (const auto& [name, capacity] : {std::pair<std::string, std::string>{"x\xfe", "10\n"},
                                         {"x\xff", "90\n"}}) {
        tmp.write("power_supply/" + name + "/type", "Battery\n");
        tmp.write("power_supply/" + name + "/capacity", capacity);
        tmp.write("power_supply/" + name + "/status", "Discharging\n");
    }
    const std::string report =
        run({{"/sys/class/power_supply", tmp / "power_supply"}}, {PROBE, "--report"}).out;
    const nlohmann::json parsed = nlohmann::json::parse(report, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << report;
    EXPECT_EQ(parsed["answers"]["battery"]["battery_percent"], 10);
    EXPECT_EQ(parsed["directories"]["/sys/class/power_supply"]["entries"],
              (nlohmann::json{"x\\xFE", "x\\xFF"}));
    const std::string saved = tmp.write("report.json", report);

    const std::string again = run({}, {PROBE, "--replay", saved, "--report"}).out;
    const nlohmann::json replayed = nlohmann::json::parse(again, nullptr, false);
    ASSERT_FALSE(replayed.is_discarded()) << again;
    EXPECT_EQ(replayed["answers"], parsed["answers"]);
    EXPECT_EQ(replayed["files"], parsed["files"]);
    EXPECT_EQ(replayed["directories"], parsed["directories"]);
}
