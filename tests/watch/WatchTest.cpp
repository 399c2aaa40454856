// The dock watch end to end: corvane-watch-host runs the built libraries in
// private mount and network namespaces, over a Steam Deck's fixture files
// that it rewrites as a dock would, and injects the kernel's device events
// into its own network namespace. The watch must read again exactly when an
// event of the display, power or input devices came, and report exactly the
// changes of those files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "HandheldFixtures.h"
#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

const std::string HOST = WATCH_HOST_PATH;
const std::string FIXTURES = CORVANE_FIXTURES_DIR;

const Machine HANDHELD_DECK = {"HandheldDeck",
                               "steam-deck-lcd-apu-0405.cpuinfo",
                               "steamos-3.7.16.os-release",
                               DECK_DISCHARGING,
                               "steam-deck-handheld",
                               "steam-deck-handheld.devices",
                               "steam-deck-lcd"};

// What a dock does to the handheld Deck's files: the charger, and the TV on
// DP-1 showing the picture while the Deck's own panel goes dark.
const std::vector<std::string> DOCK_FILES = {
    "write:/sys/class/power_supply/BAT1/status=Charging\\n",
    "write:/sys/class/power_supply/ACAD/online=1\\n",
    "write:/sys/class/drm/card0-DP-1/status=connected\\n",
    "write:/sys/class/drm/card0-DP-1/enabled=enabled\\n",
    "write:/sys/class/drm/card0-eDP-1/enabled=disabled\\n",
};
const std::vector<std::string> UNDOCK_FILES = {
    "write:/sys/class/power_supply/BAT1/status=Discharging\\n",
    "write:/sys/class/power_supply/ACAD/online=0\\n",
    "write:/sys/class/drm/card0-DP-1/status=disconnected\\n",
    "write:/sys/class/drm/card0-DP-1/enabled=disabled\\n",
    "write:/sys/class/drm/card0-eDP-1/enabled=enabled\\n",
};
const std::string DOCK_INPUT_DEVICES = "copy:/proc/bus/input/devices=" + FIXTURES +
                                       "/input/steam-deck-docked-usb-kb-mouse-pad.devices";

class DockWatch : public testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespace::network_available()) {
            GTEST_SKIP() << "needs root for private mount and network namespaces";
        }
        // The files the test rewrites are copies, so the fixtures stay as they are.
        fixtures = fixtures_of(HANDHELD_DECK, tmp);
        fixtures["/sys/class/drm"] = tmp.copy(FIXTURES + "/drm/steam-deck-handheld", "drm");
        fixtures["/proc/bus/input/devices"] =
            tmp.copy(FIXTURES + "/input/steam-deck-handheld.devices", "input-devices");
    }

    // The host's lines for `commands`, with "reads=0" kept and any other
    // count of reads written "reads=some". The machine's own device events
    // reach the namespace too: a run that heard one of those is made again,
    // up to five times in all, as is one whose checks came too late after
    // an event to be sure the settling readings had not begun.
    std::vector<std::string> run(const std::vector<std::string>& commands,
                                 MountNamespace::Network network = MountNamespace::Network::PRIVATE,
                                 int timeout_ms = 60000) {
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string foreign, late;
            lines = run_once(commands, network, timeout_ms, foreign, late);
            if (foreign == "foreign=0" && late == "late=0") break;
            std::fprintf(stderr,
                         "the machine's device events came in between, or the checks "
                         "came late (%s, %s): again\n",
                         foreign.c_str(), late.c_str());
        }
        return lines;
    }

    std::vector<std::string> run_once(const std::vector<std::string>& commands,
                                      MountNamespace::Network network, int timeout_ms,
                                      std::string& foreign, std::string& late) {
        MountNamespace machine(fixtures, network);
        std::vector<std::string> argv = {HOST};
        argv.insert(argv.end(), commands.begin(), commands.end());
        const MountNamespace::Result r = machine.run(argv, timeout_ms);
        EXPECT_EQ(r.setup_error, "");
        EXPECT_FALSE(r.timed_out);
        // A kernel that takes no injected events (before Linux 4.18): the test skips.
        injection_refused = r.out.find("fail: inject") != std::string::npos;
        if (!injection_refused) {
            EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        }
        EXPECT_EQ(r.err, "");
        std::vector<std::string> lines;
        const std::regex some_reads("reads=[1-9][0-9]*");
        for (const std::string& line : lines_of(r.out)) {
            if (line.rfind("Corvane V", 0) == 0) continue;  // cv_init's banner
            if (line.rfind("foreign=", 0) == 0) {
                foreign = line;
                continue;
            }
            if (line.rfind("late=", 0) == 0) {
                late = line;
                continue;
            }
            lines.push_back(std::regex_replace(line, some_reads, "reads=some"));
        }
        return lines;
    }

    TempDir tmp;
    std::map<std::string, std::string> fixtures;
    bool injection_refused = false;
};

#define SKIP_WITHOUT_INJECTION() \
    if (injection_refused) GTEST_SKIP() << "this kernel takes no injected device events"

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::string HANDHELD = "docked=0 score=0 criteria=0,0,0,0,0,0";
const std::string DOCKED = "docked=1 score=10 criteria=1,1,1,0,0,0";
const std::string DOCKED_WITH_PERIPHERALS = "docked=1 score=16 criteria=1,1,1,1,1,1";

TEST_F(DockWatch, DocksAndUndocksThroughKernelEvents) {
    const std::vector<std::string> lines = run(concat({
        {"open", "check"},
        // The files change, but no event says so: nothing is read.
        DOCK_FILES,
        {"check", "event:change:drm", "event:change:power_supply", "readable", "check", "readable",
         "check"},
        // Keyboard, mouse and pad plugged in, but only a network event came.
        {DOCK_INPUT_DEVICES, "event:add:net", "readable", "check", "event:add:input", "check"},
        UNDOCK_FILES,
        {"event:change:power_supply", "check", "check"},
    }));
    SKIP_WITHOUT_INJECTION();
    const std::vector<std::string> expected = {
        "open CV_OK fd=yes",
        "check changed=0 " + HANDHELD + " reads=0",
        "check changed=0 " + HANDHELD + " reads=0",
        "event change drm",
        "event change power_supply",
        "readable=1",
        "check changed=1 " + DOCKED + " reads=some",
        "readable=0",
        "check changed=0 " + DOCKED + " reads=0",
        "event add net",
        "readable=1",
        "check changed=0 " + DOCKED + " reads=0",
        "event add input",
        "check changed=1 " + DOCKED_WITH_PERIPHERALS + " reads=some",
        "event change power_supply",
        // One event reads everything again: the whole undocking at once.
        "check changed=1 docked=0 score=6 criteria=0,0,0,1,1,1 reads=some",
        "check changed=0 docked=0 score=6 criteria=0,0,0,1,1,1 reads=0",
    };
    EXPECT_EQ(lines, expected);
}

// Every handheld of the table, from the hand to its charger, a desk, a TV
// and back: one event reads everything again, and the watch reports each
// change with the criteria and the docked of the machine's hardware record
// (its own controller and panel never external).
TEST_F(DockWatch, EveryHandheldOfTheTable) {
    using handhelds::Situation;
    const Situation path[] = {Situation::CHARGING, Situation::AT_A_DESK,
                              Situation::TV_AND_CHARGER, Situation::IN_THE_HAND};
    const std::map<Situation, std::string> reading = {
        {Situation::IN_THE_HAND, "docked=0 score=0 criteria=0,0,0,0,0,0"},
        {Situation::CHARGING, "docked=0 score=3 criteria=1,0,0,0,0,0"},
        {Situation::AT_A_DESK, "docked=1 score=16 criteria=1,1,1,1,1,1"},
        {Situation::TV_AND_CHARGER, "docked=1 score=10 criteria=1,1,1,0,0,0"},
    };
    for (const handhelds::Machine& m : handhelds::machines()) {
        if (std::string(m.form_factor) != "HANDHELD") continue;
        SCOPED_TRACE(m.name);
        TempDir machine_files;
        fixtures = fixtures_of(m, Situation::IN_THE_HAND, machine_files);
        std::vector<std::string> commands = {"open", "check"};
        std::vector<std::string> expected = {"open CV_OK fd=yes",
                                             "check changed=0 " + reading.at(Situation::IN_THE_HAND) +
                                                 " reads=0"};
        std::vector<std::unique_ptr<TempDir>> situations;
        for (Situation s : path) {
            situations.push_back(std::make_unique<TempDir>());
            for (const auto& [file, content] : handhelds::tree_of(m, s)) {
                if (file.rfind("sys/class/dmi/", 0) == 0 || file.find("/edid") != std::string::npos) {
                    continue;
                }
                commands.push_back("copy:/" + file + "=" + situations.back()->write(file, content));
            }
            commands.insert(commands.end(), {"event:change:power_supply", "check"});
            expected.insert(expected.end(), {"event change power_supply",
                                             "check changed=1 " + reading.at(s) + " reads=some"});
        }
        const std::vector<std::string> lines = run(commands);
        SKIP_WITHOUT_INJECTION();
        EXPECT_EQ(lines, expected);
    }
}

// A storm of events of other devices (here the network's) costs no file
// read and reports nothing; a watch's descriptor does not outlive it.
TEST_F(DockWatch, AFloodOfOtherEventsReadsNothing) {
    const std::vector<std::string> lines = run({"open", "flood:100000:net", "check", "churn:10000"},
                                               MountNamespace::Network::PRIVATE, 240000);
    SKIP_WITHOUT_INJECTION();
    const std::vector<std::string> expected = {
        "open CV_OK fd=yes", "flood events=100000 changed=0 reads=0",
        "check changed=0 " + HANDHELD + " reads=0",
        "churn threads_of_an_open=0 open_fds_grew=0 threads_grew=0",  // events: no thread
    };
    EXPECT_EQ(lines, expected);
}

// A dock's TV is announced by its hotplug event, but the compositor turns
// the output on later (a modeset, which flips the connector's `enabled`)
// with no event of its own: the watch keeps reading for a while after an
// event, and its descriptor wakes a host that waits on it for those readings.
TEST_F(DockWatch, ReadsOnAfterAnEventUntilTheModesetIsSeen) {
    const std::vector<std::string> lines = run({
        "open",
        "check",
        "write:/sys/class/power_supply/BAT1/status=Charging\\n",
        "write:/sys/class/power_supply/ACAD/online=1\\n",
        "write:/sys/class/drm/card0-DP-1/status=connected\\n",
        "event:change:power_supply",
        "event:change:drm",
        "check",
        "check",
        // The output is turned on 1.5 s after the hotplug, with no event.
        "sleep:1500",
        "readable",
        "check",
        "write:/sys/class/drm/card0-DP-1/enabled=enabled\\n",
        "write:/sys/class/drm/card0-eDP-1/enabled=disabled\\n",
        "mark",
        "until-changed:12000",
    });
    SKIP_WITHOUT_INJECTION();
    ASSERT_EQ(lines.size(), 9u) << testing::PrintToString(lines);
    const std::vector<std::string> start(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(start, (std::vector<std::string>{
                         "open CV_OK fd=yes",
                         "check changed=0 " + HANDHELD + " reads=0",
                         "event change power_supply",
                         "event change drm",
                         "check changed=1 docked=0 score=7 criteria=1,1,0,0,0,0 reads=some",
                         "check changed=0 docked=0 score=7 criteria=1,1,0,0,0,0 reads=0",
                         // the settling clock's timer woke the descriptor
                         "readable=1",
                         // its reading: still no picture on the TV
                         "check changed=0 docked=0 score=7 criteria=1,1,0,0,0,0 reads=some",
                     }));
    // Docked at the next settling reading, a second after the one before:
    // 2.5 s after the hotplug; read on the checking thread.
    std::smatch found;
    ASSERT_TRUE(std::regex_match(
        lines[8], found,
        std::regex("until-changed changed=1 " + DOCKED + " reads=some ms=([0-9]+)")))
        << lines[8];
    std::cout << "after the modeset: " << lines[8] << "\n";
    EXPECT_LE(std::stol(found[1]), 1500) << lines[8];
}

// A nested user namespace that maps every id onto itself and allows
// setgroups looks, by those files, like the machine's first; its own network
// namespace still never hears the kernel's events. The owner's identity
// tells: the watch goes by the clock there.
TEST_F(DockWatch, InANestedNamespaceMappingEveryIdItGoesByTheClock) {
    if (!MountNamespace::sandbox_available()) GTEST_SKIP() << "no user namespaces here";
    const std::vector<std::string> lines =
        run(concat({{"mark", "open", "check"}, DOCK_FILES, {"until-changed:8000"}}),
            MountNamespace::Network::NESTED_ALL_IDS);
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "open CV_OK fd=no");
    EXPECT_EQ(lines[1], "check changed=0 " + HANDHELD + " reads=0");
    std::smatch found;
    ASSERT_TRUE(std::regex_match(
        lines[2], found, std::regex("until-changed changed=1 " + DOCKED + " reads=0 ms=([0-9]+)")))
        << lines[2];
    EXPECT_GE(std::stol(found[1]), 2000) << lines[2];
}

// In a sandbox that shares the machine's network namespace, the namespace's
// owner is hidden from it: the machine's events may reach it or not. The
// watch keeps the socket and has a reader thread beside it, whose readings
// the descriptor wakes a waiting host for.
TEST_F(DockWatch, WhereItCannotTellItKeepsTheSocketAndTheClock) {
    if (!MountNamespace::sandbox_available()) GTEST_SKIP() << "no user namespaces here";
    const std::vector<std::string> lines =
        run(concat({{"mark", "open", "check"},
                    DOCK_FILES,
                    {"sleep:2100", "readable", "until-changed:8000"}}),
            MountNamespace::Network::SANDBOXED_SHARING_NETWORK);
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "open CV_OK fd=yes");
    EXPECT_EQ(lines[1], "check changed=0 " + HANDHELD + " reads=0");
    EXPECT_EQ(lines[2], "readable=1");
    std::smatch found;
    ASSERT_TRUE(std::regex_match(
        lines[3], found, std::regex("until-changed changed=1 " + DOCKED + " reads=0 ms=([0-9]+)")))
        << lines[3];
    EXPECT_GE(std::stol(found[1]), 2000) << lines[3];
}

// Before cv_init() a watch opens nothing: no socket, no namespace file.
TEST_F(DockWatch, BeforeInitNothingIsOpened) {
    const std::string strace = "/usr/bin/strace";
    if (::access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    const std::string trace = tmp / "trace";
    MountNamespace machine(fixtures, MountNamespace::Network::PRIVATE);
    const MountNamespace::Result r =
        machine.run({strace, "-qq", "-f", "-e", "trace=socket,open,openat", "-o", trace, HOST,
                     "--no-init", "open"},
                    60000);
    ASSERT_EQ(r.setup_error, "");
    if (r.out.find("open 1 fd=no") == std::string::npos) {
        GTEST_SKIP() << "strace cannot trace here: " << r.out << r.err;
    }
    std::ifstream file(trace);
    std::string line;
    int netlink = 0, namespace_files = 0, ours = 0;
    while (std::getline(file, line)) {
        // One is the host's own listener, which hears everything.
        if (line.find("NETLINK_KOBJECT_UEVENT") != std::string::npos) ++netlink;
        if (line.find("/proc/self/ns/") != std::string::npos ||
            line.find("uid_map") != std::string::npos) {
            ++namespace_files;
        }
        if (line.find("/proc/thread-self/io") != std::string::npos) ++ours;
    }
    EXPECT_GT(ours, 0) << "the trace holds the host's own reads";
    EXPECT_EQ(namespace_files, 0);
    EXPECT_EQ(netlink, 1) << "only the host's own listener";
}

// In a sandbox each watch has its reader thread, started by its open (the
// host has none before): 1,000 watches opened and closed leave no thread and
// no descriptor behind.
TEST_F(DockWatch, ReaderThreadsEndWithTheirWatches) {
    if (!MountNamespace::sandbox_available()) GTEST_SKIP() << "no user namespaces here";
    const std::vector<std::string> lines = run({"churn:1000"}, MountNamespace::Network::SANDBOXED);
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{"churn threads_of_an_open=1 open_fds_grew=0 threads_grew=0"}));
}

// In a sandbox whose network namespace the kernel's device events never
// reach (Flatpak without network access), the watch has no descriptor and
// reads again by the clock, on a thread of its own: 2 seconds after opening,
// not before, and never on the checking thread. (Each check's time is
// measured, so a slow run cannot make a reading look early.)
TEST_F(DockWatch, InASandboxItGoesByTheClock) {
    if (!MountNamespace::sandbox_available()) GTEST_SKIP() << "no user namespaces here";
    const std::vector<std::string> lines =
        run(concat({{"mark", "open", "check"},
                    DOCK_FILES,
                    {"event:change:drm", "until-changed:8000", "check"}}),
            MountNamespace::Network::SANDBOXED);
    SKIP_WITHOUT_INJECTION();
    ASSERT_EQ(lines.size(), 5u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "open CV_OK fd=no");
    EXPECT_EQ(lines[1], "check changed=0 " + HANDHELD + " reads=0");
    EXPECT_EQ(lines[2], "event change drm");
    std::smatch found;
    ASSERT_TRUE(std::regex_match(
        lines[3], found, std::regex("until-changed changed=1 " + DOCKED + " reads=0 ms=([0-9]+)")))
        << lines[3];
    EXPECT_GE(std::stol(found[1]), 2000) << lines[3];
    EXPECT_EQ(lines[4], "check changed=0 " + DOCKED + " reads=0");
}

// The system calls of 1,000 idle checks, counted with strace between the
// host's two marks (write(-1, "idle-begin"/"idle-end")): all of them, and
// those that are not a recvfrom() finding nothing (the first of those in
// `first_other`). False when strace cannot run here.
bool idle_calls(const std::string& trace, const std::map<std::string, std::string>& fixtures,
                MountNamespace::Network network, int& calls, int& other, std::string& first_other) {
    MountNamespace machine(fixtures, network);
    const MountNamespace::Result r =
        machine.run({"/usr/bin/strace", "-qq", "-o", trace, HOST, "open", "idle:1000"}, 60000);
    EXPECT_EQ(r.setup_error, "");
    if (r.exit_code != 0 && r.out.find("idle checks") == std::string::npos) return false;
    EXPECT_NE(r.out.find("idle checks=1000 changed=0"), std::string::npos) << r.out;
    std::ifstream file(trace);
    std::string line;
    bool inside = false;
    calls = other = 0;
    while (std::getline(file, line)) {
        if (line.find("\"idle-begin\"") != std::string::npos) {
            inside = true;
        } else if (line.find("\"idle-end\"") != std::string::npos) {
            inside = false;
        } else if (inside) {
            ++calls;
            if (line.rfind("recvfrom(", 0) != 0 || line.find("= -1 EAGAIN") == std::string::npos) {
                if (other++ == 0) first_other = line;
            }
        }
    }
    return true;
}

// An idle check is one system call: the recvfrom() that finds nothing
// waiting. Without events (a sandbox), it makes none at all on the
// checking thread: the reader thread's readings are only taken (strace
// follows the checking thread alone).
TEST_F(DockWatch, AnIdleCheckIsOneSystemCall) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
#if defined(__SANITIZE_ADDRESS__)
    // Its runtime makes system calls of its own, and its leak checker does
    // not run under ptrace.
    GTEST_SKIP() << "not in an AddressSanitizer build";
#endif
    int calls = 0, other = 0;
    std::string first_other;
    if (!idle_calls(tmp / "trace", fixtures, MountNamespace::Network::PRIVATE, calls, other,
                    first_other)) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    EXPECT_EQ(calls, 1000);
    EXPECT_EQ(other, 0) << first_other;

    if (!MountNamespace::sandbox_available()) return;
    ASSERT_TRUE(idle_calls(tmp / "sandbox-trace", fixtures, MountNamespace::Network::SANDBOXED,
                           calls, other, first_other));
    EXPECT_EQ(calls, 0) << first_other;
}

#ifdef PROBE_PATH
// corvane-probe --watch follows the same dock, one line per change, and ends
// with status 0 on SIGTERM (text) or SIGINT (JSON).
TEST_F(DockWatch, ProbeWatchPrintsEachChange) {
    const std::string probe = PROBE_PATH;
    const std::regex time("^\\| 20[0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9:]{8}Z  ");
    const std::regex json_time("\"time\":\"20[0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9:]{8}Z\"");
    std::vector<std::string> text = run(concat({
        {"spawn:" + probe + " --watch", "await:Watching"},
        DOCK_FILES,
        {"event:change:drm", "await:docked: yes", "stop:TERM"},
    }));
    SKIP_WITHOUT_INJECTION();
    for (std::string& line : text) line = std::regex_replace(line, time, "| TIME  ");
    EXPECT_EQ(text, (std::vector<std::string>{
                        "| Dock",
                        "|   charging +3:               no",
                        "|   external monitor +4:       no",
                        "|   non-native resolution +3:  no",
                        "|   keyboard +1:               no",
                        "|   mouse +2:                  no",
                        "|   external controller +3:    no",
                        "|   score:                     0 of 9 needed",
                        "|   docked:                    no",
                        "| Watching the kernel's device events",
                        "event change drm",
                        "| TIME  charging: yes, external monitor: yes, non-native resolution: yes, "
                        "docked: yes  (score 10 of 9, docked: yes)",
                        "exit=0",
                    }));

    // The files are shared by both runs: back to the handheld first.
    std::vector<std::string> json = run(concat({
        UNDOCK_FILES,
        {"spawn:" + probe + " --watch --json", "await:\"events\""},
        DOCK_FILES,
        {"event:change:power_supply", "await:changed", "stop:INT"},
    }));
    for (std::string& line : json) line = std::regex_replace(line, json_time, "\"time\":T");
    ASSERT_EQ(json.size(), 4u);
    EXPECT_EQ(json[0].rfind("| {\"time\":T,\"dock\":{\"criteria\":[{\"name\":\"charging\"", 0), 0u)
        << json[0];
    EXPECT_NE(json[0].find("\"docked\":false,\"events\":true}"), std::string::npos) << json[0];
    EXPECT_EQ(json[2],
              "| {\"time\":T,\"changed\":{\"charging\":true,\"external monitor\":true,"
              "\"non-native resolution\":true,\"docked\":true},\"score\":10,\"threshold\":9,"
              "\"docked\":true}");
    EXPECT_EQ(json[3], "exit=0");
}
#endif

// Two watches on two threads at once (the sanitizer builds run this too).
TEST_F(DockWatch, TwoWatchesOnTwoThreads) {
    const std::vector<std::string> lines = run({"threads:50"});
    SKIP_WITHOUT_INJECTION();
    EXPECT_EQ(lines, std::vector<std::string>{"threads readings=ok"});
}

// A child made by fork() inherits an open watch: its first check opens the
// watch again (its own socket, timer and reader thread), so the child sees
// the dock change, and the parent, whose events the child never takes,
// sees it too. With events first, then by the clock alone.
TEST_F(DockWatch, AChildAfterForkAndItsParentBothSeeTheDock) {
    const std::vector<std::string> lines = run(concat({
        {"open", "check", "fork", "check"},
        DOCK_FILES,
        {"event:change:drm", "event:change:power_supply", "check", "end-fork", "check"},
    }));
    SKIP_WITHOUT_INJECTION();
    const std::vector<std::string> expected = {
        "open CV_OK fd=yes",
        "check changed=0 " + HANDHELD + " reads=0",
        "check changed=0 " + HANDHELD + " reads=some",  // opened again: one reading
        "event change drm",
        "event change power_supply",
        "check changed=1 " + DOCKED + " reads=some",
        "child exit=0",
        "check changed=1 " + DOCKED + " reads=some",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(DockWatch, AChildAfterForkAndItsParentBothSeeTheDockByTheClock) {
    if (!MountNamespace::sandbox_available()) GTEST_SKIP() << "no user namespaces here";
    const std::vector<std::string> lines =
        run(concat({{"open", "check", "fork", "check", "mark"},
                    DOCK_FILES,
                    {"until-changed:8000", "end-fork", "mark", "until-changed:8000"}}),
            MountNamespace::Network::NESTED_ALL_IDS);
    ASSERT_EQ(lines.size(), 6u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "open CV_OK fd=no");
    EXPECT_EQ(lines[1], "check changed=0 " + HANDHELD + " reads=0");
    EXPECT_EQ(lines[2], "check changed=0 " + HANDHELD + " reads=some");
    const std::regex docked("until-changed changed=1 " + DOCKED + " reads=0 ms=[0-9]+");
    EXPECT_TRUE(std::regex_match(lines[3], docked)) << lines[3];
    EXPECT_EQ(lines[4], "child exit=0");
    EXPECT_TRUE(std::regex_match(lines[5], docked)) << lines[5];
}

}  // namespace
