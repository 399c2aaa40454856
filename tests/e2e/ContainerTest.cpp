// Inside a container (Steam's runtime, a Flatpak), end to end: the
// container's own os-release at /etc and /usr/lib, the host's at
// /run/host/os-release on a tmpfs over /run, as the container manager shows
// it. The OS answer and the SteamOS fallback must be the host's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

const std::string FIXTURES = CORVANE_FIXTURES_DIR;
const std::string HOST = E2E_HOST_PATH;
const std::string BANNER_START = "Corvane V";
const std::string INVALID = "Invalid argument: stoi\n";

const std::string SNIPER = "steamrt-3-sniper.os-release";
const std::string FLATPAK = "freedesktop-sdk-24.08.os-release";

// What sits at /run/host/os-release.
enum class HostFile { FIXTURE, NONE, FIFO, DIRECTORY };

struct ContainerCase {
    Machine machine;  // its os_release is the container's own
    HostFile host_kind;
    std::string host_os;             // fixture under os-release/ when host_kind is FIXTURE
    std::string manager;             // /run/host/container-manager, or "" for none
    std::vector<std::string> lines;  // stdout of "os", "device", "docked"
    std::string err;
};

std::vector<std::string> os_lines(const std::string& name, int version, const std::string& id,
                                  const std::string& version_id, const std::string& codename,
                                  const std::string& pretty_name, const std::string& variant_id) {
    return {"host: query os",
            "os.name=" + name,
            "os.version=" + std::to_string(version),
            "os.id=" + id,
            "os.version_id=" + version_id,
            "os.version_codename=" + codename,
            "os.pretty_name=" + pretty_name,
            "os.variant_id=" + variant_id};
}

const std::vector<std::string> SNIPER_OS =
    os_lines("Steam Runtime", 3, "steamrt", "3", "sniper", "Steam Runtime 3 (sniper)",
             "com.valvesoftware.steamruntime.platform-amd64_i386-sniper");
const std::vector<std::string> STEAMOS_3_7 =
    os_lines("SteamOS", 3, "steamos", "3.7.16", "holo", "SteamOS", "steamdeck");
const std::vector<std::string> STEAMOS_3_6 =
    os_lines("SteamOS", 3, "steamos", "3.6.20", "holo", "SteamOS", "steamdeck");

// device, then docked, on a machine the processor does not name.
std::vector<std::string> device_lines(const char* device, const char* model,
                                      std::vector<std::string> detection,
                                      std::vector<std::string> docked) {
    std::vector<std::string> lines = {"host: query device", "Getting cpu info"};
    lines.insert(lines.end(), detection.begin(), detection.end());
    lines.insert(lines.end(), {"device.platform=LINUX", std::string("device.device=") + device,
                               std::string("device.steam_deck_model=") + model,
                               "host: query docked", "Getting cpu info"});
    lines.insert(lines.end(), detection.begin(), detection.end());
    lines.insert(lines.end(), docked.begin(), docked.end());
    return lines;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::string NOT_A_DECK = "Error: Dock detection is currently only supported on Steam Decks.";
const std::string UNKNOWN_MODEL = "Steam Deck OS detected but model is unknown.";
const std::string LCD_DETECTED = "Steam Deck detected by CPU model name: amd custom apu 0405.";

// A Steam Deck on its dock with a TV, keyboard, mouse and pad (10 + 3 points).
Machine docked_deck(const char* name, const char* cpuinfo, const std::string& runtime) {
    return {name,
            cpuinfo,
            runtime,
            DECK_CHARGING,
            "steam-deck-docked-dp-mst",
            "steam-deck-docked-usb-kb-mouse-pad.devices",
            "steam-deck-lcd"};
}

Machine laptop(const char* name, const std::string& runtime) {
    return {name,
            "intel-i7-1165g7-laptop-8t.cpuinfo",
            runtime,
            LAPTOP_FULL_ON_AC,
            "laptop-hdmi-monitor",
            "laptop-bluetooth-mouse.devices",
            "laptop-thinkpad-t510"};
}

// A processor the model table does not know, as a future Steam Deck's.
const char* const FUTURE_APU = "amd-ryzen7-2700x-desktop-16t.cpuinfo";

const ContainerCase CASES[] = {
    {docked_deck("SteamOsOnADeckInSniper", "steam-deck-lcd-apu-0405.cpuinfo", SNIPER),
     HostFile::FIXTURE, "steamos-3.7.16.os-release", "pressure-vessel\n",
     concat({STEAMOS_3_7,
             {"host: query device", "Getting cpu info", LCD_DETECTED, "device.platform=LINUX",
              "device.device=STEAM_DECK", "device.steam_deck_model=APU_0405", "host: query docked",
              "Getting cpu info", LCD_DETECTED, "docked=1"}}),
     ""},
    // The SteamOS fallback needs the host's file: the runtime's says nothing
    // of SteamOS.
    {docked_deck("SteamOsOnAFutureDeckInSniper", FUTURE_APU, SNIPER), HostFile::FIXTURE,
     "steamos-3.6.20.os-release", "pressure-vessel\n",
     concat({STEAMOS_3_6, device_lines("STEAM_DECK", "UNKNOWN", {UNKNOWN_MODEL}, {"docked=1"})}),
     ""},
    {laptop("UbuntuHostInAFlatpak", FLATPAK), HostFile::FIXTURE, "ubuntu-24.04.os-release",
     "flatpak\n",
     concat({os_lines("Ubuntu", 24, "ubuntu", "24.04", "noble", "Ubuntu 24.04.3 LTS", ""),
             device_lines("LAPTOP", "NONE", {}, {NOT_A_DECK, "docked=0"})}),
     ""},
    {laptop("FedoraHostInSniper", SNIPER), HostFile::FIXTURE, "fedora-42.os-release",
     "pressure-vessel\n",
     concat({os_lines("Fedora Linux", 42, "fedora", "42", "", "Fedora Linux 42 (Forty Two)", ""),
             device_lines("LAPTOP", "NONE", {}, {NOT_A_DECK, "docked=0"})}),
     ""},
    // Without the host's file the container's answer is all there is, and a
    // future Steam Deck cannot be told from a laptop.
    {docked_deck("NoHostFile", FUTURE_APU, SNIPER), HostFile::NONE, "", "pressure-vessel\n",
     concat({SNIPER_OS, device_lines("LAPTOP", "NONE", {}, {NOT_A_DECK, "docked=0"})}), ""},
    // Something else in the host file's place is passed over without waiting
    // on it: a FIFO with no writer would block an ordinary read for ever.
    {docked_deck("FifoInsteadOfTheHostFile", FUTURE_APU, SNIPER), HostFile::FIFO, "",
     "pressure-vessel\n",
     concat({SNIPER_OS, device_lines("LAPTOP", "NONE", {}, {NOT_A_DECK, "docked=0"})}), ""},
    {docked_deck("DirectoryInsteadOfTheHostFile", FUTURE_APU, SNIPER), HostFile::DIRECTORY, "", "",
     concat({SNIPER_OS, device_lines("LAPTOP", "NONE", {}, {NOT_A_DECK, "docked=0"})}), ""},
};

class Container : public testing::TestWithParam<ContainerCase> {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    TempDir tmp;
};

TEST_P(Container, AnswersAreTheHosts) {
    const ContainerCase& c = GetParam();
    std::map<std::string, std::string> fixtures = fixtures_of(c.machine, tmp);
    // The runtime's /usr/lib/os-release is the one its /etc names.
    fixtures["/usr/lib/os-release"] = FIXTURES + "/os-release/" + c.machine.os_release;
    switch (c.host_kind) {
        case HostFile::FIXTURE:
            fixtures["/run/host/os-release"] = FIXTURES + "/os-release/" + c.host_os;
            break;
        case HostFile::NONE:
            fixtures["/run/host/os-release"] = "";
            break;
        case HostFile::FIFO: {
            const std::string fifo = tmp / "host-os-release.fifo";
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
            fixtures["/run/host/os-release"] = fifo;
            break;
        }
        case HostFile::DIRECTORY:
            fixtures["/run/host/os-release"] = tmp.make_dir("host-os-release.d");
            break;
    }
    if (!c.manager.empty()) {
        fixtures["/run/host/container-manager"] = tmp.write("container-manager", c.manager);
    }

    MountNamespace::Result r = MountNamespace(fixtures).run({HOST, "os", "device", "docked"});
    ASSERT_EQ(r.setup_error, "");
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    std::vector<std::string> lines = lines_of(r.out);
    for (std::string& line : lines) {
        if (line.rfind(BANNER_START, 0) == 0) line = "<banner>";
    }
    std::vector<std::string> expected = {"host: before", "<banner>", "init=1"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("host: after");
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Machines, Container, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<ContainerCase>& info) {
                             return std::string(info.param.machine.name);
                         });

// The harness itself: /run/host holds only the map's entries, and a FIFO
// keeps its kind.
TEST(ContainerHarness, RunHostHoldsOnlyTheMapsEntries) {
    if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    TempDir tmp;
    const std::string fifo = tmp / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    MountNamespace ns({{"/run/host/os-release", fifo},
                       {"/run/host/container-manager", tmp.write("manager", "flatpak\n")}});
    MountNamespace::Result r = ns.run({"/bin/sh", "-c",
                                       "ls /run/host; test -p /run/host/os-release && echo fifo; "
                                       "cat /run/host/container-manager"});
    EXPECT_EQ(r.setup_error, "");
    EXPECT_EQ(r.out, "container-manager\nos-release\nfifo\nflatpak\n") << r.err;
}

}  // namespace
