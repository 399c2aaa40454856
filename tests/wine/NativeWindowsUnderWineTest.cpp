// The native Windows platform under Wine: the C host beside the test-only
// DLL, whose Wine check always says no, run under wine64 on the made-up
// machines. It must answer as on Windows: platform OTHER, no Wine, no Linux,
// the processor from CPUID, the battery from GetSystemPowerStatus (which
// Wine reads from the machine's /sys/class/power_supply, so it must match
// the Linux host's), the release from RtlGetVersion, and no text naming
// Unix. What Wine cannot show (a real screen, real keyboards) is pinned to
// what Wine reports; see the expectations below. The shipped DLL answers so
// too under a Wine that reaches none of the Linux files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Lines.h"
#include "Machines.h"
#include "MountNamespace.h"
#include "cpu/CpuidDecoder.h"
#include "cpu/CpuidInstruction.h"
#include "TempDir.h"
#include "Wine.h"

namespace {

const std::string LINUX_C_HOST = C_HOST_PATH;
const char* const NATIVE_C_HOST = "native-test/corvane-c-host.exe";

const std::vector<std::string> QUERIES = {"cpu",     "has-flag:avx2", "device", "os",
                                          "battery", "criteria",      "docked", "linux",
                                          "wine",    "sink:device"};

// "key=value" lines of a run, by key; the last one wins.
std::map<std::string, std::string> values_of(const std::string& out) {
    std::map<std::string, std::string> values;
    for (const std::string& line : lines_of(out)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

struct Expected {
    Machine machine;
    const char* device;  // the class the battery gives; the CPU is this machine's, no Deck
};

void PrintTo(const Expected& expected, std::ostream* out) { *out << expected.machine.name; }

class NativeWindowsUnderWine : public testing::TestWithParam<Expected> {
protected:
    void SetUp() override {
        std::string why;
        wine_ = Wine::get(why);
        if (wine_ == nullptr) GTEST_SKIP() << why;
    }
    Wine* wine_ = nullptr;
    TempDir tmp_;
};

// Wine works a battery's percent out from its charge and voltage, which the
// Linux library does not read: each battery gets those files, saying what
// its capacity says.
Machine with_charge_files(Machine machine) {
    Layout layout = machine.power_supply;
    for (const auto& [path, content] : machine.power_supply) {
        const std::size_t slash = path.find('/');
        if (path.substr(slash + 1) != "capacity") continue;
        const std::string battery = path.substr(0, slash);
        layout.push_back({battery + "/voltage_now", "8000000\n"});
        layout.push_back({battery + "/charge_full", "4000000\n"});
        layout.push_back(
            {battery + "/charge_now", std::to_string(40000 * std::stoi(content)) + "\n"});
    }
    machine.power_supply = layout;
    return machine;
}

TEST_P(NativeWindowsUnderWine, AnswersAsWindowsDoes) {
    const Expected& c = GetParam();
    MountNamespace machine(wine_->with_wine_files(fixtures_of(with_charge_files(c.machine), tmp_)));
    std::vector<std::string> linux_argv = {LINUX_C_HOST};
    std::vector<std::string> native_argv = {wine_->windows_file(NATIVE_C_HOST)};
    linux_argv.insert(linux_argv.end(), QUERIES.begin(), QUERIES.end());
    native_argv.insert(native_argv.end(), QUERIES.begin(), QUERIES.end());

    const MountNamespace::Result on_linux = machine.run(linux_argv, 30000);
    ASSERT_EQ(on_linux.exit_code, 0) << on_linux.setup_error << on_linux.out << on_linux.err;
    const MountNamespace::Result native = wine_->run(machine, native_argv);
    ASSERT_EQ(native.exit_code, 0) << native.setup_error << native.out << native.err;
    std::map<std::string, std::string> linux_values = values_of(on_linux.out);
    std::map<std::string, std::string> got = values_of(native.out);

    EXPECT_EQ(got["linux"], "0");
    EXPECT_EQ(got["wine"], "0");
    EXPECT_EQ(got["device.platform"], "OTHER");
    EXPECT_EQ(got["device.device"], c.device);
    EXPECT_EQ(got["device.steam_deck_model"], "NONE");

    // CPUID of the processor this test runs on, as the decoder reads it here.
    CorvaneLib::FCPUInfo cpu;
    CorvaneLib::CpuidDecoder::decode(CorvaneLib::CpuidInstruction::read(), cpu);
    EXPECT_EQ(got["cpu.vendor_id"], cpu.vendor_id.c_str());
    EXPECT_EQ(got["cpu.model_name"], cpu.model_name.c_str());
    EXPECT_EQ(got["cpu.flag_count"], std::to_string(cpu.flags.size()));
    EXPECT_NE(got["cpu.logical_cores"], "0");
    EXPECT_NE(got["cpu.physical_cores"], "0");

    // Wine's GetSystemPowerStatus reads the same power supplies. Without
    // any, it says "on AC", as Windows does on a desktop.
    for (const char* key :
         {"battery.has_battery", "battery.battery_percent", "criteria.charging"}) {
        EXPECT_EQ(got[key], linux_values[key]) << key;
    }
    EXPECT_EQ(got["battery.is_connected_to_ac"],
              c.machine.power_supply.empty() ? "1" : linux_values["battery.is_connected_to_ac"]);

    // RtlGetVersion gives the version the Wine prefix is set to.
    EXPECT_EQ(got["os.name"], "Windows");
    EXPECT_EQ(got["os.id"], "windows");
    EXPECT_EQ(got["os.pretty_name"].rfind("Windows ", 0), 0u) << got["os.pretty_name"];
    EXPECT_EQ(got["os.version_id"].rfind(got["os.version"] + ".", 0), 0u) << got["os.version_id"];

    // Headless Wine makes up its screens: Wine 8 shows one it calls external
    // DisplayPort, other versions may show another kind or none, so the
    // display criteria are only asked to be answers. It has no keyboard,
    // mouse or pad but its own (vendor 845e), which do not count.
    for (const char* key : {"criteria.external_monitor", "criteria.native_resolution"}) {
        EXPECT_TRUE(got[key] == "0" || got[key] == "1") << key << "=" << got[key];
    }
    EXPECT_EQ(got["criteria.keyboard"], "0");
    EXPECT_EQ(got["criteria.mouse"], "0");
    EXPECT_EQ(got["criteria.controller"], "0");
    EXPECT_EQ(got["docked"], "0");

    std::string text = native.out + native.err;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_EQ(text.find("unix"), std::string::npos) << native.out << native.err;
    EXPECT_EQ(native.err, "");
}

// A sandbox that masks /proc/cpuinfo with a device, in a prefix without a Z:
// drive: neither "\\?\unix" nor Z: reaches the Linux files. The shipped DLL
// then answers from Windows, as the test-only DLL does, but for the Wine
// answer (Wine is still there), and its machine report says so.
TEST_F(NativeWindowsUnderWine, TheShippedDllAnswersFromWindowsWhereNoLinuxFileIsReached) {
    std::map<std::string, std::string> fixtures = fixtures_of(machines::DOCKED_DECK, tmp_);
    fixtures["/proc/cpuinfo"] = "/dev/null";
    MountNamespace machine(wine_->with_wine_files(fixtures));
    Wine::Options options;
    options.without_z_drive = true;
    std::vector<std::string> native_argv = {wine_->windows_file(NATIVE_C_HOST)};
    std::vector<std::string> shipped_argv = {wine_->windows_file("bin/corvane-c-host.exe")};
    native_argv.insert(native_argv.end(), QUERIES.begin(), QUERIES.end());
    shipped_argv.insert(shipped_argv.end(), QUERIES.begin(), QUERIES.end());
    shipped_argv.push_back("report");

    const MountNamespace::Result native = wine_->run(machine, native_argv, 60000, options);
    ASSERT_EQ(native.exit_code, 0) << native.setup_error << native.out << native.err;
    const MountNamespace::Result shipped = wine_->run(machine, shipped_argv, 60000, options);
    ASSERT_EQ(shipped.exit_code, 0) << shipped.setup_error << shipped.out << shipped.err;

    std::vector<std::string> expected = lines_of(native.out);
    std::replace(expected.begin(), expected.end(), std::string("wine=0"), std::string("wine=1"));
    std::vector<std::string> got = lines_of(shipped.out);
    const auto report = std::find(got.begin(), got.end(), std::string("c.report.begin"));
    ASSERT_NE(report, got.end()) << shipped.out;
    const std::string report_text = shipped.out.substr(shipped.out.find("c.report.begin"));
    const auto report_end = std::find(report, got.end(), std::string("c.report.end"));
    ASSERT_NE(report_end, got.end()) << shipped.out;
    got.erase(report - 2, report_end + 1);  // "host: query report", its size and its lines
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "<no line>";
        const std::string have = i < got.size() ? got[i] : "<no line>";
        if (want == have) continue;
        ADD_FAILURE() << "line " << i + 1 << ": expected\n  " << want << "\nbut got\n  " << have;
        break;
    }
    EXPECT_NE(report_text.find("\"answered_by\": \"windows\""), std::string::npos) << report_text;
    // It reads no Linux path on the current drive, and says why.
    EXPECT_NE(report_text.find("\"files_left_out\": \"the Windows API answered, not the Linux files\""),
              std::string::npos)
        << report_text;
    EXPECT_EQ(report_text.find("/proc/cpuinfo"), std::string::npos) << report_text;
    EXPECT_EQ(shipped.err, native.err);
}

INSTANTIATE_TEST_SUITE_P(Machines, NativeWindowsUnderWine,
                         testing::Values(Expected{machines::DOCKED_DECK, "LAPTOP"},
                                         Expected{machines::HANDHELD_DECK, "LAPTOP"},
                                         Expected{machines::LAPTOP, "LAPTOP"},
                                         Expected{machines::DESKTOP, "DESKTOP"}),
                         [](const testing::TestParamInfo<Expected>& info) {
                             return std::string(info.param.machine.name);
                         });

}  // namespace
