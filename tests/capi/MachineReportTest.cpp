// The machine report end to end. On made-up machines in a private mount
// namespace, cv_machine_report() of a C99 host gives one JSON text whose
// answers and console texts are those of the C++ queries on the same
// machine; corvane-probe replays that report outside the namespace, without
// root, and gives the same answers, texts and probe outputs. Nothing private
// of the machine is in a report or a dump, and hostile files give a valid
// report of at most 1 MiB, without a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HandheldFixtures.h"
#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace {

using Json = nlohmann::json;

const std::string CPP_HOST = E2E_HOST_PATH;
const std::string C_HOST = C_HOST_PATH;
const std::string PROBE = PROBE_PATH;
const std::string FIXTURES = CORVANE_FIXTURES_DIR;
const std::size_t MOST_BYTES = 1024 * 1024;

// The queries a report asks, in its order, as corvane-e2e-host names them.
const std::vector<std::string> REPORT_QUERIES = {"linux", "wine", "device",   "docked", "battery",
                                                 "cpu",   "os",   "criteria", "hardware"};

struct ReportCase {
    const char* name;
    Machine machine;
    // Further system files: path -> content, written into the test's directory.
    std::vector<std::pair<std::string, std::string>> extra_files;
};

std::string read_whole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const Machine DESKTOP = {
    "Desktop", "amd-ryzen7-2700x-desktop-16t.cpuinfo", "debian-13.os-release", NO_POWER_SUPPLY,
    "desktop", "desktop-usb-kb-mouse-pads.devices",    "desktop-asus-board"};
const Machine LAPTOP = {"Laptop",
                        "intel-i7-1165g7-laptop-8t.cpuinfo",
                        "ubuntu-24.04.os-release",
                        LAPTOP_FULL_ON_AC,
                        "laptop-hdmi-monitor",
                        "laptop-bluetooth-mouse.devices",
                        "laptop-thinkpad-t510"};
const Machine DOCKED_DECK = {"DockedDeck",
                             "steam-deck-oled-apu-0932.cpuinfo",
                             "steamos-3.7.16.os-release",
                             DECK_CHARGING,
                             "steam-deck-docked-dp-mst",
                             "steam-deck-docked-usb-kb-mouse-pad.devices",
                             "steam-deck-oled"};
const Machine HANDHELD_DECK = {"HandheldDeck",
                               "steam-deck-lcd-apu-0405.cpuinfo",
                               "steamos-3.7.16.os-release",
                               DECK_DISCHARGING,
                               "steam-deck-handheld",
                               "steam-deck-handheld.devices",
                               "steam-deck-lcd"};

// A Debian toolbox on a handheld Steam Deck: the container's own os-release
// in /etc, the host's at /run/host.
ReportCase container_on_a_deck() {
    Machine machine = HANDHELD_DECK;
    machine.name = "ContainerOnADeck";
    machine.os_release = "debian-13.os-release";
    return {"ContainerOnADeck",
            machine,
            {{"/run/host/os-release", read_whole(FIXTURES + "/os-release/steamos-3.7.16.os-release")},
             {"/run/host/container-manager", "podman\n"}}};
}

std::map<std::string, std::string> fixtures_of(const ReportCase& c, const TempDir& tmp) {
    std::map<std::string, std::string> fixtures = fixtures_of(c.machine, tmp);
    for (const auto& [path, content] : c.extra_files) {
        fixtures[path] = tmp.write("extra" + path, content);
    }
    return fixtures;
}

MountNamespace::Result run(const MountNamespace& machine, const std::vector<std::string>& argv) {
    MountNamespace::Result result = machine.run(argv, 60000);
    EXPECT_EQ(result.setup_error, "");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
}

// The report a C host printed for its "report" query.
std::string report_text_of(const MountNamespace::Result& result) {
    const std::string begin = "c.report.begin\n", end = "c.report.end\n";
    const std::size_t from = result.out.find(begin);
    const std::size_t to = result.out.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) return "";
    return result.out.substr(from + begin.size(), to - from - begin.size());
}

Json parsed(const std::string& text) {
    Json json = Json::parse(text, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << "not JSON: " << text.substr(0, 400);
    return json;
}

// The lines of an os-release text a report keeps: those of the keys the
// reader takes (each once in the fixtures).
std::string os_release_kept(const std::string& text);

// The lines of a /proc/cpuinfo text a report keeps: those of the keys the
// reader takes, "processor" and blank lines.
std::string cpuinfo_kept(const std::string& text) {
    static const std::vector<std::string> keys = {"processor", "vendor_id", "model name",
                                                  "physical id", "siblings", "cpu cores", "flags"};
    std::string kept;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string key = line.substr(0, line.find(':'));
        while (!key.empty() && (key.back() == '\t' || key.back() == ' ')) key.pop_back();
        if (line.empty() || (line.find(':') != std::string::npos &&
                             std::find(keys.begin(), keys.end(), key) != keys.end())) {
            kept += line + (lines.eof() ? "" : "\n");
        }
    }
    return kept;
}

std::string os_release_kept(const std::string& text) {
    static const std::vector<std::string> keys = {
        "NAME",       "ID",     "VERSION_ID", "VERSION_CODENAME", "PRETTY_NAME",
        "VARIANT_ID", "VERSION"};
    std::string kept;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string key = line.substr(0, line.find('='));
        if (line.find('=') != std::string::npos &&
            std::find(keys.begin(), keys.end(), key) != keys.end()) {
            kept += line + (lines.eof() ? "" : "\n");
        }
    }
    return kept;
}

// As corvane-e2e-host escapes a text field.
std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string number(const Json& value) { return std::to_string(value.get<long long>()); }
std::string flag(const Json& value) { return value.get<bool>() ? "1" : "0"; }
std::string text(const Json& value) { return escaped(value.get<std::string>()); }

// The lines corvane-e2e-host prints for REPORT_QUERIES, made from a report's
// "answers".
std::vector<std::string> host_lines_of(const Json& a) {
    std::vector<std::string> lines = {"linux=" + flag(a["linux"]), "wine=" + flag(a["wine"])};
    const Json& device = a["device"];
    lines.push_back("device.platform=" + device["platform"].get<std::string>());
    lines.push_back("device.device=" + device["device"].get<std::string>());
    lines.push_back("device.steam_deck_model=" + device["steam_deck_model"].get<std::string>());
    lines.push_back("docked=" + flag(a["docked"]));
    const Json& battery = a["battery"];
    lines.push_back("battery.has_battery=" + flag(battery["has_battery"]));
    lines.push_back("battery.is_connected_to_ac=" + flag(battery["is_connected_to_ac"]));
    lines.push_back("battery.battery_percent=" + number(battery["battery_percent"]));
    const Json& cpu = a["cpu"];
    lines.push_back("cpu.vendor_id=" + text(cpu["vendor_id"]));
    lines.push_back("cpu.model_name=" + text(cpu["model_name"]));
    lines.push_back("cpu.physical_cores=" + number(cpu["physical_cores"]));
    lines.push_back("cpu.logical_cores=" + number(cpu["logical_cores"]));
    lines.push_back("cpu.flag_count=" + std::to_string(cpu["flags"].size()));
    std::string flags;
    for (const Json& word : cpu["flags"]) flags += (flags.empty() ? "" : " ") + text(word);
    lines.push_back("cpu.flags=" + flags);
    const Json& os = a["os"];
    lines.push_back("os.name=" + text(os["name"]));
    lines.push_back("os.version=" + number(os["version"]));
    for (const char* key : {"id", "version_id", "version_codename", "pretty_name", "variant_id"}) {
        lines.push_back(std::string("os.") + key + "=" + text(os[key]));
    }
    const Json& dock = a["dock"];
    lines.push_back("criteria.charging=" + number(dock["charging"]));
    lines.push_back("criteria.external_monitor=" + number(dock["external_monitor"]));
    lines.push_back("criteria.native_resolution=" +
                    std::string(dock["non_native_resolution"] == 1 ? "0" : "1"));
    lines.push_back("criteria.keyboard=" + number(dock["keyboard"]));
    lines.push_back("criteria.mouse=" + number(dock["mouse"]));
    lines.push_back("criteria.controller=" + number(dock["external_controller"]));
    const Json& h = a["hardware"];
    lines.push_back("hardware.form_factor=" + h["form_factor"].get<std::string>());
    lines.push_back("hardware.known=" + flag(h["known"]));
    lines.push_back("hardware.vendor=" + text(h["vendor"]));
    lines.push_back("hardware.model=" + text(h["model"]));
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", h["controller_vendor_id"].get<unsigned>(),
                  h["controller_product_id"].get<unsigned>());
    lines.push_back(std::string("hardware.controller=") + ids);
    lines.push_back("hardware.panel=" + number(h["panel_width"]) + "x" + number(h["panel_height"]) +
                    " " + h["panel_orientation"].get<std::string>() + " " +
                    number(h["panel_refresh_hz"]) + "Hz " + number(h["panel_width_mm"]) + "x" +
                    number(h["panel_height_mm"]) + "mm");
    lines.push_back("hardware.docked=" + flag(h["docked"]));
    return lines;
}

bool is_value_line(const std::string& line) {
    for (const char* prefix : {"linux=", "wine=", "docked=", "device.", "battery.", "cpu.", "os.",
                               "criteria.", "hardware."}) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// What corvane-e2e-host printed for REPORT_QUERIES, split into its answer
// lines and the library's own lines on standard output (the banner left out).
struct HostRun {
    std::vector<std::string> values;
    std::vector<std::string> library_out;
    std::string err;
};

HostRun host_run(const MountNamespace& machine) {
    std::vector<std::string> argv = {CPP_HOST};
    argv.insert(argv.end(), REPORT_QUERIES.begin(), REPORT_QUERIES.end());
    const MountNamespace::Result result = run(machine, argv);
    HostRun host;
    host.err = result.err;
    for (const std::string& line : lines_of(result.out)) {
        if (is_value_line(line)) {
            host.values.push_back(line);
        } else if (line.rfind("host: ", 0) != 0 && line.rfind("init=", 0) != 0 &&
                   line.rfind("Corvane V", 0) != 0) {
            host.library_out.push_back(line);
        }
    }
    return host;
}

// The report's texts of one stream, joined and split into lines.
std::vector<std::string> text_lines(const Json& texts, const std::string& stream) {
    std::string joined;
    for (const Json& t : texts) {
        if (t["stream"] == stream) joined += t["text"].get<std::string>();
    }
    return lines_of(joined);
}

struct PlainResult {
    std::string out;
    int status = -1;
};

// Runs a shell command outside any namespace: as the unprivileged user
// "nobody" when this test runs as root and setpriv can do that, so that a
// replay is seen to need no root. Standard error goes to `err_file`.
PlainResult run_plain(const std::string& command, const std::string& err_file) {
    static const std::string as_nobody = [] {
        const std::string setpriv = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
        if (::geteuid() != 0) return std::string();
        const std::string probe = setpriv + "'" + PROBE + "' --version >/dev/null 2>&1";
        return std::system(probe.c_str()) == 0 ? setpriv : std::string();
    }();
    PlainResult result;
    FILE* pipe = ::popen((as_nobody + command + " 2>'" + err_file + "'").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class MachineReport : public testing::Test {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
        // Readable by the unprivileged user that replays.
        ::chmod(tmp.path().c_str(), 0755);
    }

    // Writes `report` where a replay by another user can read it.
    std::string save(const std::string& report, const std::string& name = "report.json") {
        const std::string path = tmp.write(name, report);
        ::chmod(path.c_str(), 0644);
        return path;
    }

    // corvane-probe --replay `report_file` with `args`: its standard output.
    std::string replay(const std::string& report_file, const std::vector<std::string>& args) {
        std::string command = "'" + PROBE + "' --replay '" + report_file + "'";
        for (const std::string& arg : args) command += " " + arg;
        const std::string err_file = tmp / "replay.err";
        const PlainResult result = run_plain(command, err_file);
        EXPECT_EQ(result.status, 0) << command << ": " << read_whole(err_file);
        return result.out;
    }

    TempDir tmp;
};

class MachineReportOn : public MachineReport, public testing::WithParamInterface<ReportCase> {};

TEST_P(MachineReportOn, AnswersAreTheQueriesOwnAndTheReplayGivesThemBack) {
    MountNamespace machine(fixtures_of(GetParam(), tmp));
    const MountNamespace::Result c = run(machine, {C_HOST, "report"});
    const std::string report_text = report_text_of(c);
    ASSERT_FALSE(report_text.empty()) << c.out;
    const Json report = parsed(report_text);
    ASSERT_TRUE(report.is_object());

    // Nothing on the console: no line between the query and the report.
    EXPECT_EQ(c.err, "");
    const std::vector<std::string> lines = lines_of(c.out);
    const auto query = std::find(lines.begin(), lines.end(), "host: query report");
    ASSERT_NE(query, lines.end());
    EXPECT_EQ(*(query + 1), "c.report.needed=" + std::to_string(report_text.size() + 1));
    EXPECT_LE(report_text.size(), MOST_BYTES);

    EXPECT_EQ(report["format"], 1);
    EXPECT_EQ(report["version"], CORVANE_PROJECT_VERSION);
    EXPECT_TRUE(report["system"]["kernel"].is_string());
    EXPECT_EQ(report["system"]["wine"], nullptr);
    const bool in_container = !GetParam().extra_files.empty();
    if (in_container) {
        EXPECT_EQ(report["system"]["container_manager"], "podman");
    } else {
        EXPECT_EQ(report["system"]["container_manager"], nullptr);
    }

    // The answers and texts are what the C++ queries give and print.
    const HostRun host = host_run(machine);
    EXPECT_EQ(host_lines_of(report["answers"]), host.values);
    EXPECT_EQ(text_lines(report["texts"], "out"), host.library_out);
    EXPECT_EQ(text_lines(report["texts"], "err"), lines_of(host.err));
    const Json& dock = report["answers"]["dock"];
    const int score = 3 * dock["charging"].get<int>() + 4 * dock["external_monitor"].get<int>() +
                      3 * dock["non_native_resolution"].get<int>() +
                      dock["keyboard"].get<int>() + 2 * dock["mouse"].get<int>() +
                      3 * dock["external_controller"].get<int>();
    EXPECT_EQ(dock["score"], score);
    EXPECT_EQ(dock["threshold"], 9);

    // Every file the queries read is listed, with its bytes.
    const Json& files = report["files"];
    EXPECT_EQ(files["/proc/cpuinfo"]["content"],
              cpuinfo_kept(read_whole(FIXTURES + "/cpuinfo/" + GetParam().machine.cpuinfo)));
    EXPECT_EQ(files["/etc/os-release"]["content"],
              os_release_kept(read_whole(FIXTURES + "/os-release/" + GetParam().machine.os_release)));
    EXPECT_TRUE(files["/proc/bus/input/devices"].contains("content"));
    EXPECT_TRUE(files["/sys/class/dmi/id/sys_vendor"].contains("content"));
    if (in_container) {
        EXPECT_TRUE(files["/run/host/os-release"].contains("content"));
    }
    for (const auto& [path, content] : GetParam().machine.power_supply) {
        EXPECT_EQ(files["/sys/class/power_supply/" + path]["content"], content) << path;
    }

    // Replayed outside the namespace: the same report but for its files'
    // listing order, and the same probe outputs.
    const std::string saved = save(report_text);
    const Json replayed = parsed(replay(saved, {"--report"}));
    EXPECT_EQ(replayed["answers"], report["answers"]);
    EXPECT_EQ(replayed["texts"], report["texts"]);
    EXPECT_EQ(replayed["system"], report["system"]);
    EXPECT_EQ(replayed["files"], report["files"]);
    EXPECT_EQ(replayed["directories"], report["directories"]);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--json", "--flags"}}) {
        std::vector<std::string> argv = {PROBE};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(replay(saved, args), run(machine, argv).out) << (args.empty() ? "text" : "json");
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, MachineReportOn,
                         testing::Values(ReportCase{"DockedDeck", DOCKED_DECK, {}},
                                         ReportCase{"HandheldDeck", HANDHELD_DECK, {}},
                                         ReportCase{"Laptop", LAPTOP, {}},
                                         ReportCase{"Desktop", DESKTOP, {}},
                                         container_on_a_deck()),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                             return std::string(info.param.name);
                         });

// The sizes of cv_machine_report: measuring, a buffer too small by one byte,
// the exact size, and before cv_init(). A host's sink gets none of the
// report's texts.
TEST_F(MachineReport, BufferSizesAndSilence) {
    MountNamespace machine(fixtures_of(DOCKED_DECK, tmp));
    const std::string out = run(machine, {C_HOST, "report-sizes", "sink:report"}).out;
    EXPECT_NE(out.find("c.report_sizes=ok\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("c.sink."), std::string::npos) << out;

    const MountNamespace::Result before = run(machine, {C_HOST, "--no-init", "report-sizes", "report"});
    EXPECT_NE(before.out.find("c.report_sizes=ok\n"), std::string::npos) << before.out;
    EXPECT_NE(before.out.find("c.report.needed=0\n"), std::string::npos) << before.out;
    EXPECT_EQ(before.out.find("Failed to get platform utilities"), std::string::npos);
    EXPECT_EQ(before.err, "");
}

bool contains_ignoring_case(std::string text, std::string part) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find(part) != std::string::npos;
}

// Every path below `dir` and every file's bytes, in one text.
std::string everything_below(const std::string& dir) {
    std::string all;
    FILE* find = ::popen(("find '" + dir + "'").c_str(), "r");
    char line[4096];
    while (find != nullptr && std::fgets(line, sizeof line, find) != nullptr) {
        std::string path(line);
        path.pop_back();
        all += path + "\n";
        struct stat info;
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) all += read_whole(path);
    }
    if (find != nullptr) ::pclose(find);
    return all;
}

// A Steam Deck with an Xbox controller on Bluetooth (its adapter's address in
// Phys, its own in Uniq, a serial number in the Deck's Uniq lines), a
// DualSense whose battery entry is named after its address, a headset and a
// keyboard named after their owner (BlueZ names the headset's media keys
// "<name> (AVRCP)"), addresses in every form, game pads' and a keyboard's
// batteries named after their serial numbers, an ARM-style serial number in
// cpuinfo, an image named after its owner in os-release and a second line in
// the container manager's file. None of it is in a report or a dump, and
// both replay to the same answers.
TEST_F(MachineReport, NothingPrivateInAReportOrADump) {
    Machine deck = HANDHELD_DECK;
    deck.input = "steam-deck-bluetooth-controller-only.devices";
    const std::string pad = "ps-controller-battery-48:18:8d:24:b6:a9";
    const std::vector<std::string> serial_batteries = {
        "hid-3C0A1B2D4E5F6A7B-battery", "steam-controller-FXB996050187C-battery",
        "asus-keyboard-N6CY2Q01H05W-battery"};
    for (const std::string& entry : serial_batteries) {
        deck.power_supply.push_back({entry + "/type", "Battery\n"});
        deck.power_supply.push_back({entry + "/scope", "Device\n"});
        deck.power_supply.push_back({entry + "/capacity", "60\n"});
    }
    deck.power_supply.push_back({pad + "/type", "Battery\n"});
    deck.power_supply.push_back({pad + "/scope", "Device\n"});
    deck.power_supply.push_back({pad + "/capacity", "35\n"});
    // Supplies of the machine's own scope: one address in two cases, an
    // EUI-64 (more than six pairs) and a serial number without an address.
    for (const std::string entry : {"ups-AA:BB:CC:DD:EE:01", "ups-aa:bb:cc:dd:ee:01",
                                    "ups-dc:0c:2d:ff:fe:9f:13:a7", "ups-Q7ALICE2219X"}) {
        deck.power_supply.push_back({entry + "/type", "UPS\n"});
        deck.power_supply.push_back({entry + "/online", "0\n"});
    }
    const std::string input =
        read_whole(FIXTURES + "/input/" + deck.input) +
        "\nI: Bus=0005 Vendor=0000 Product=0000 Version=0000\n"
        "N: Name=\"Alice's AirPods Pro (AVRCP)\"\nP: Phys=dc0c2d9f13a7\n"
        "S: Sysfs=/devices/virtual/input/input150\nU: Uniq=\nB: EV=100007\n\n"
        "I: Bus=0005 Vendor=004c Product=0267 Version=0001\n"
        "N: Name=\"Alice's Magic Keyboard\"\nP: Phys=DC-0C-2D-9F-13-A7\n"
        "S: Sysfs=/devices/virtual/misc/uhid/0005:004C:0267.0012/input/input151\n"
        " U: Uniq=a4:83:e7:11:22:33\nB: EV=12001f\n\n"
        // On USB: a dongle named with its address, a Phys naming the host.
        "I: Bus=0003 Vendor=045e Product=02fe Version=0100\n"
        "N: Name=\"Wireless adapter 5c:f3:70:11:22:33\"\n"
        "P: Phys=usb-owners-laptop.example.org/input0\nS: Sysfs=/devices/pci0000:00/usb1/1-1\n"
        "B: EV=1b\n";
    const std::string cpuinfo = read_whole(FIXTURES + "/cpuinfo/" + deck.cpuinfo) +
                                "Serial\t\t: 10000000c0ffee42\nSerial Number\t: SN77ZQ31\n"
                                " Serial\t: 99887766\nHardware\t: Board of Bob\n";
    const std::string os_release = read_whole(FIXTURES + "/os-release/" + deck.os_release) +
                                   "IMAGE_ID=alice-gaming-rig\nBUILD_ID=bobs-build-7\n"
                                   "VARIANT=Bob edition\nVERSION=\"3\rIMAGE_VERSION=bobs-image\"\n";
    const std::vector<std::string> secrets = {
        "b0:0c:9d:a8:3a:c8", "0c:35:26:db:d7:ff", "123456789ABCDEF", "48:18:8d:24:b6:a9",
        "dc0c2d9f13a7",      "DC-0C-2D-9F-13-A7", "a4:83:e7:11:22:33", "Alice",
        "3C0A1B2D4E5F6A7B",  "FXB996050187C",     "N6CY2Q01H05W",     "c0ffee42",
        "alice-gaming-rig",  "secret-host",       "5c:f3:70:11:22:33", "owners-laptop",
        "SN77ZQ31",          "99887766",          "Board of Bob",      "bobs-build-7",
        "Bob edition",       "bobs-image",        "ee:01",             "13:a7",
        "Q7ALICE2219X",      "asset-tag-of-bob"};
    for (const std::string& secret : secrets) {
        ASSERT_TRUE(contains_ignoring_case(input + pad + cpuinfo + os_release +
                                               serial_batteries[0] + serial_batteries[1] +
                                               serial_batteries[2] + "secret-host" +
                                               "ups-AA:BB:CC:DD:EE:01 ups-dc:0c:2d:ff:fe:9f:13:a7 "
                                               "ups-Q7ALICE2219X asset-tag-of-bob",
                                           secret))
            << "fixture lacks " << secret;
    }

    std::map<std::string, std::string> fixtures = fixtures_of(deck, tmp);
    fixtures["/proc/bus/input/devices"] = tmp.write("devices", input);
    fixtures["/proc/cpuinfo"] = tmp.write("cpuinfo", cpuinfo);
    fixtures["/etc/os-release"] = tmp.write("os-release", os_release);
    fixtures["/run/host/container-manager"] = tmp.write("manager", "podman\nsecret-host\n");
    // The firmware's names with a second line.
    const std::string dmi = tmp.copy(fixtures["/sys/class/dmi/id"], "dmi");
    tmp.write("dmi/product_name", read_whole(dmi + "/product_name") + "asset-tag-of-bob\n");
    fixtures["/sys/class/dmi/id"] = dmi;
    MountNamespace machine(fixtures);
    const std::string report_text = report_text_of(run(machine, {C_HOST, "report"}));
    ASSERT_FALSE(report_text.empty());
    const std::string dump = tmp / "dump";
    const std::string dump_listing = run(machine, {PROBE, "--dump", dump}).out;
    const std::string dumped = everything_below(dump);
    for (const std::string& secret : secrets) {
        EXPECT_FALSE(contains_ignoring_case(report_text, secret)) << secret << " in the report";
        EXPECT_FALSE(contains_ignoring_case(dump_listing, secret)) << secret << " in --dump";
        EXPECT_FALSE(contains_ignoring_case(dumped, secret)) << secret << " in the dump";
    }

    // The values stand in; the answers do not change.
    const Json report = parsed(report_text);
    const std::string devices = report["files"]["/proc/bus/input/devices"]["content"];
    // No reader looks at a name, on any bus.
    EXPECT_EQ(devices.find("Valve Software Steam Controller"), std::string::npos);
    EXPECT_NE(devices.find("N: Name=\"input device 1\""), std::string::npos);
    EXPECT_NE(devices.find("N: Name=\"Bluetooth device 1\"\nP: Phys=XX:XX:XX:XX:00:0"),
              std::string::npos);
    EXPECT_NE(devices.find("P: Phys=XX:XX:XX:XX:00:0"), std::string::npos);
    EXPECT_EQ(devices.find("U: Uniq=1"), std::string::npos);
    EXPECT_EQ(report["system"]["container_manager"], "podman");
    EXPECT_EQ(host_lines_of(report["answers"]), host_run(machine).values);
    const Json& power = report["directories"]["/sys/class/power_supply"]["entries"];
    for (const char* entry : {"device-battery-1", "device-battery-2", "device-battery-3",
                              "device-battery-4"}) {
        EXPECT_NE(std::find(power.begin(), power.end(), entry), power.end()) << entry;
        EXPECT_TRUE(report["files"].contains(std::string("/sys/class/power_supply/") + entry +
                                             "/capacity"))
            << entry;
    }
    const Json replayed = parsed(replay(save(report_text), {"--report"}));
    EXPECT_EQ(replayed["answers"], report["answers"]);
    EXPECT_EQ(replayed["texts"], report["texts"]);
    EXPECT_EQ(replayed["files"], report["files"]);
    // The dump replays as the report does.
    for (const std::string& path : {"/proc/cpuinfo", "/etc/os-release", "/proc/bus/input/devices"}) {
        EXPECT_EQ(read_whole(dump + path), report["files"][path]["content"]) << path;
    }
}

std::string base64_decoded(const std::string& text);

// A handheld's report: its record among the answers, the firmware's names
// and its panel's files among the files, the EDID without its serial
// numbers (in the dump too), no serial number file; replayed, the same
// record.
TEST_F(MachineReport, AHandheldsRecordAndPanelWithoutSerials) {
    const handhelds::Machine& go = handhelds::machine("LegionGoS");
    TempDir files;
    MountNamespace machine(fixtures_of(go, handhelds::Situation::AT_A_DESK, files));
    const std::string report_text = report_text_of(run(machine, {C_HOST, "report"}));
    ASSERT_FALSE(report_text.empty());
    const Json report = parsed(report_text);
    EXPECT_EQ(report["answers"]["hardware"]["model"], "Legion Go S");
    EXPECT_EQ(report["answers"]["hardware"]["docked"], true);
    // Its controllers by ids, families and buses, never a name.
    const Json& pads = report["answers"]["controllers"];
    EXPECT_EQ(pads["count"], 3);
    EXPECT_EQ(pads["prompts"], "STEAM");
    ASSERT_EQ(pads["controllers"].size(), 3u);
    EXPECT_EQ(pads["controllers"][0],
              Json({{"vendor_id", 0x1a86}, {"product_id", 0xe310}, {"family", "XBOX"},
                    {"bus", "USB"}, {"built_in", true}}));
    EXPECT_EQ(pads["controllers"][2]["family"], "STEAM");
    EXPECT_EQ(report["answers"].dump().find("Steam Controller"), std::string::npos);
    EXPECT_EQ(host_lines_of(report["answers"]), host_run(machine).values);

    const Json& reported = report["files"];
    EXPECT_EQ(reported["/sys/class/dmi/id/product_name"]["content"], "83L3\n");
    EXPECT_EQ(reported["/sys/class/dmi/id/board_name"]["content"], "LNVNB161216\n");
    EXPECT_EQ(reported["/sys/class/drm/card1-eDP-1/modes"]["content"], "1920x1200\n640x480\n");
    const std::string edid =
        base64_decoded(reported["/sys/class/drm/card1-eDP-1/edid"]["content_base64"]);
    const std::string original = handhelds::edid(go.panel);
    ASSERT_EQ(edid.size(), original.size());
    EXPECT_EQ(edid.substr(12, 4), std::string(4, '\0'));
    EXPECT_EQ(edid.find("SN0123456789"), std::string::npos);
    EXPECT_EQ(edid.substr(54, 18), original.substr(54, 18));
    EXPECT_EQ(report_text.find("product_serial"), std::string::npos);
    EXPECT_EQ(report_text.find("PF4XYZ01"), std::string::npos);

    const std::string dump = tmp / "dump";
    run(machine, {PROBE, "--dump", dump});
    const std::string dumped = read_whole(dump + "/sys/class/drm/card1-eDP-1/edid");
    EXPECT_EQ(dumped, edid);
    EXPECT_EQ(read_whole(dump + "/sys/class/dmi/id/board_name"), "LNVNB161216\n");
    EXPECT_EQ(everything_below(dump).find("PF4XYZ01"), std::string::npos);

    const Json replayed = parsed(replay(save(report_text), {"--report"}));
    EXPECT_EQ(replayed["answers"], report["answers"]);
    EXPECT_EQ(replayed["files"], report["files"]);
}

std::string base64_decoded(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        value = value << 6 | static_cast<unsigned>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(value >> bits & 0xFF);
        }
    }
    return out;
}

// Binary and hostile files: NUL bytes, invalid UTF-8, a 20 MiB input-devices
// file, FIFOs and a device where files are expected. The report is valid
// JSON within its limit, each file shown as its bytes, base64 or a state, and
// nothing waits on a FIFO; the probe still replays it.
TEST_F(MachineReport, HostileFilesGiveAValidReportWithoutAHang) {
    const char raw_os_release[] = "NAME=\"Odd\xff\xfe OS\"\nID=odd\0y\nVERSION=\"1\"\n";
    const std::string os_release(raw_os_release, sizeof raw_os_release - 1);
    const std::string cpuinfo = "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                "model name\t: Intel\xc0\xaf Core\nflags\t\t: fpu sse2\n"
                                "cpu cores\t: 1\n";
    std::string block = read_whole(FIXTURES + "/input/steam-deck-handheld.devices");
    std::string input;
    while (input.size() < 20 * MOST_BYTES) input += block + "\n";

    Machine machine = HANDHELD_DECK;
    machine.power_supply.clear();  // BAT1/status is a FIFO
    for (const auto& file : HANDHELD_DECK.power_supply) {
        if (file.first != "BAT1/status") machine.power_supply.push_back(file);
    }
    std::map<std::string, std::string> fixtures = fixtures_of(machine, tmp);
    fixtures["/etc/os-release"] = tmp.write("os-release", os_release);
    fixtures["/proc/cpuinfo"] = tmp.write("cpuinfo", cpuinfo);
    fixtures["/proc/bus/input/devices"] = tmp.write("devices", input);
    fixtures["/usr/lib/os-release"] = "/dev/null";  // a character device
    ASSERT_EQ(::mkfifo((tmp / "power_supply/BAT1/status").c_str(), 0644), 0);
    const std::string dmi = tmp.make_dir("dmi");
    ASSERT_EQ(::mkfifo((dmi + "/sys_vendor").c_str(), 0644), 0);
    fixtures["/sys/class/dmi/id"] = dmi;

    MountNamespace hostile(fixtures);
    const MountNamespace::Result c = hostile.run({C_HOST, "report"}, 60000);
    ASSERT_FALSE(c.timed_out);
    ASSERT_EQ(c.exit_code, 0) << c.err;
    const std::string report_text = report_text_of(c);
    EXPECT_LE(report_text.size(), MOST_BYTES);
    const Json report = parsed(report_text);
    ASSERT_TRUE(report.is_object());

    const Json& files = report["files"];
    EXPECT_EQ(base64_decoded(files["/etc/os-release"]["content_base64"]), os_release);
    EXPECT_EQ(base64_decoded(files["/proc/cpuinfo"]["content_base64"]), cpuinfo);
    const std::vector<std::pair<std::string, std::string>> states = {
        {"/proc/bus/input/devices", "too large"},
        {"/usr/lib/os-release", "not a regular file"},
        {"/sys/class/power_supply/BAT1/status", "not a regular file"},
        {"/sys/class/dmi/id/sys_vendor", "not a regular file"},
    };
    for (const auto& [path, state] : states) EXPECT_EQ(files[path]["state"], state) << path;
    // Invalid UTF-8 in an answer is shown as U+FFFD.
    EXPECT_EQ(report["answers"]["os"]["name"], "Odd\xef\xbf\xbd\xef\xbf\xbd OS");
    EXPECT_EQ(report["answers"]["cpu"]["model_name"], "Intel\xef\xbf\xbd\xef\xbf\xbd Core");

    // What the report holds replays; the input devices it could not hold are
    // missing there, which the probe says.
    const std::string saved = save(report_text);
    const std::string err_file = tmp / "hostile.err";
    const PlainResult replayed =
        run_plain("'" + PROBE + "' --replay '" + saved + "' --report", err_file);
    EXPECT_EQ(replayed.status, 0);
    EXPECT_NE(read_whole(err_file).find("does not hold /proc/bus/input/devices"),
              std::string::npos);
    const Json again = parsed(replayed.out);
    EXPECT_EQ(again["answers"]["os"], report["answers"]["os"]);
    EXPECT_EQ(again["answers"]["cpu"], report["answers"]["cpu"]);
}

}  // namespace
