// Real machines' files: /proc/cpuinfo dumps, os-release files of real
// distributions and power-supply directories rebuilt from real reports.
// The known answers below were worked out by reading the files by hand; the
// files are copies kept in tests/fixtures. When the full shared corpus sits
// next to the clone, every file of it is read too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battery/BatteryReader.h"
#include "cpu/CpuInfoReader.h"
#include "os/OsReleaseReader.h"
#include "TempDir.h"

using namespace CorvaneLib;
namespace fs = std::filesystem;

namespace {

const std::string FIXTURES = CORVANE_FIXTURES_DIR;
const std::string CORPUS = CORVANE_CORPUS_DIR;

const std::string INVALID = "Invalid argument: stoi\n";

std::vector<std::string> entries_of(const std::string& dir) {
    std::vector<std::string> paths;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads a cpuinfo file through the reader's root seam.
FCPUInfo read_cpuinfo(const std::string& file, std::string& err) {
    TempDir root;
    root.copy(file, "proc/cpuinfo");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::shared_ptr<FCPUInfo> info;
    EXPECT_NO_THROW(info = CpuInfoReader::read(root.path()));
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Getting cpu info\n");
    EXPECT_NE(info, nullptr);
    return info ? *info : FCPUInfo();
}

// Reads an os-release file placed as /etc/os-release under a root.
FOSVerInfo read_os_release(const std::string& file, std::string& err) {
    TempDir root;
    root.copy(file, "etc/os-release");
    testing::internal::CaptureStderr();
    std::shared_ptr<FOSVerInfo> info;
    EXPECT_NO_THROW(info = OsReleaseReader::read(root.path()));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(info, nullptr);
    return info ? *info : FOSVerInfo();
}

// Reads a power-supply sample copied to /sys/class/power_supply under a root.
FBattery read_power_supply(const std::string& sample) {
    TempDir root;
    root.copy(sample, "sys/class/power_supply");
    std::shared_ptr<FBattery> battery;
    EXPECT_NO_THROW(battery = BatteryReader::read(root.path()));
    EXPECT_NE(battery, nullptr);
    return battery ? *battery : FBattery();
}

// ---- /proc/cpuinfo ----

struct CpuAnswer {
    const char* file;  // in tests/fixtures/cpuinfo
    const char* vendor_id;
    const char* model_name;
    int physical_cores;  // last "cpu cores" times the packages
    int logical_cores;   // last "siblings" times the packages
    std::size_t flag_count;
};

const CpuAnswer CPU_ANSWERS[] = {
    {"steam-deck-lcd-apu-0405", "AuthenticAMD", "AMD Custom APU 0405", 4, 8, 114},
    {"steam-deck-oled-apu-0932", "AuthenticAMD", "AMD Custom APU 0932", 4, 8, 114},
    {"intel-i7-1165g7-laptop-8t", "GenuineIntel", "11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz",
     4, 8, 0},
    {"amd-ryzen7-2700x-desktop-16t", "AuthenticAMD", "AMD Ryzen 7 2700X Eight-Core Processor", 8,
     16, 0},
    // CRLF line ends: texts keep the carriage return, numbers still parse.
    {"intel-i7-4800mq-laptop-8t-crlf", "GenuineIntel\r",
     "Intel(R) Core(TM) i7-4800MQ CPU @ 2.70GHz\r", 4, 8, 92},
    // Hybrid: 6 P-cores with two threads, 8 E-cores with one.
    {"intel-i7-1370p-hybrid-6p8e-20t", "GenuineIntel", "13th Gen Intel(R) Core(TM) i7-1370P", 14,
     20, 137},
    // Multi-socket: the per-package counts times the distinct physical ids.
    {"amd-epyc-7451-2socket-96t", "AuthenticAMD", "AMD EPYC 7451 24-Core Processor", 48, 96, 111},
    {"intel-xeon-x7550-4socket-64t", "GenuineIntel",
     "Intel(R) Xeon(R) CPU           X7550  @ 2.00GHz", 32, 64, 0},
    {"intel-xeon-gold-6230-2socket-80t", "GenuineIntel", "Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz",
     40, 80, 136},
    {"intel-xeon-e5-2650v3-2socket-40t", "GenuineIntel",
     "Intel(R) Xeon(R) CPU E5-2650 v3 @ 2.30GHz", 20, 40, 107},
    // The first block is of physical id 1.
    {"intel-xeon-e5520-dell-r610-2socket", "GenuineIntel",
     "Intel(R) Xeon(R) CPU           E5520  @ 2.27GHz", 8, 16, 47},
    // Leading blanks of the value stripped, trailing ones kept.
    {"intel-xeon-netburst-nec-em14-ht", "GenuineIntel", "Intel(R) Xeon(TM) CPU 3.80GHz", 1, 2, 0},
    {"amd-opteron-6276-4socket-64t", "AuthenticAMD",
     "AMD Opteron(TM) Processor 6276                 ", 32, 64, 0},
    // No ht flag, one core per socket.
    {"vm-kvm-amd-epyc-rome-128vcpu-128sockets", "AuthenticAMD", "AMD EPYC-Rome Processor", 128, 128,
     91},
    // The ht flag without a second thread: "siblings" decides.
    {"vm-qemu-6vcpu-hwloc", "GenuineIntel", "QEMU Virtual CPU version 2.5+", 6, 6, 0},
    // Keys padded with spaces instead of tabs; two one-core sockets.
    {"vm-xeon-e5-2680v2-2vcpu-spaces", "GenuineIntel", "Intel(R) Xeon(R) CPU E5-2680 v2 @ 2.80GHz",
     2, 2, 0},
    // Arm kernels' files: the first processor's maker, the distinct cores
    // largest first, one thread per core, the first processor's features.
    {"qualcomm-snapdragon-8-gen-2-x3-a715-a710-a510-8t", "ARM",
     "Cortex-X3 + Cortex-A715 + Cortex-A710 + Cortex-A510", 8, 8, 37},
    {"qualcomm-snapdragon-845-galaxy-s9-kryo385-8t", "Qualcomm", "Kryo-3XX-Gold + Kryo-3XX-Silver",
     8, 8, 11},
    // HiSilicon's own code for the Cortex-A76 beside Arm's Cortex-A55.
    {"hisilicon-kirin-980-mate-20-a76-a55-8t", "ARM", "Cortex-A76 + Cortex-A55", 8, 8, 11},
    {"nvidia-gb10-x925-a725-20t", "ARM", "Cortex-X925 + Cortex-A725", 20, 20, 49},
    {"hisilicon-kunpeng-920-2socket-128t", "HiSilicon", "Kunpeng-920", 128, 128, 18},
};

class CpuInfoCorpus : public testing::TestWithParam<CpuAnswer> {};

TEST_P(CpuInfoCorpus, KnownAnswer) {
    const CpuAnswer& a = GetParam();
    std::string err;
    FCPUInfo info = read_cpuinfo(FIXTURES + "/cpuinfo/" + a.file + ".cpuinfo", err);
    EXPECT_EQ(err, "");
    EXPECT_STREQ(info.vendor_id.c_str(), a.vendor_id);
    EXPECT_STREQ(info.model_name.c_str(), a.model_name);
    EXPECT_EQ(info.physical_cores, a.physical_cores);
    EXPECT_EQ(info.logical_cores, a.logical_cores);
    if (a.flag_count != 0) {
        EXPECT_EQ(info.flags.size(), a.flag_count);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CpuInfoCorpus, testing::ValuesIn(CPU_ANSWERS),
                         [](const testing::TestParamInfo<CpuAnswer>& info) {
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST(CpuInfoCorpus, SteamDeckFixturesCarryTheHtFlag) {
    for (const char* file : {"steam-deck-lcd-apu-0405", "steam-deck-oled-apu-0932"}) {
        std::string err;
        FCPUInfo info = read_cpuinfo(FIXTURES + "/cpuinfo/" + file + ".cpuinfo", err);
        EXPECT_EQ(info.flags.count(FString("ht")), 1u) << file;
    }
}

// The number of "processor" lines: one per logical processor the kernel lists.
int processor_lines(const std::string& file) {
    std::istringstream in(read_file(file));
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 9, "processor") == 0) ++count;
    }
    return count;
}

// Every dump reads cleanly, with no message, and the machine's logical
// processors are the blocks of the file: none of them is offline.
void expect_sane_cpuinfo(const std::string& file) {
    SCOPED_TRACE(file);
    std::string err;
    FCPUInfo info = read_cpuinfo(file, err);
    EXPECT_EQ(err, "");
    EXPECT_NE(std::string(info.model_name.c_str()), "");
    EXPECT_GT(info.physical_cores, 0);
    EXPECT_GE(info.logical_cores, info.physical_cores);
    EXPECT_EQ(info.logical_cores, processor_lines(file));
    EXPECT_FALSE(info.flags.empty());
}

TEST(CpuInfoCorpus, EveryFixtureDump) {
    for (const std::string& file : entries_of(FIXTURES + "/cpuinfo")) expect_sane_cpuinfo(file);
}

TEST(CpuInfoCorpus, EverySharedCorpusDump) {
    if (!fs::is_directory(CORPUS + "/cpuinfo")) GTEST_SKIP() << "no shared corpus at " << CORPUS;
    for (const std::string& file : entries_of(CORPUS + "/cpuinfo")) expect_sane_cpuinfo(file);
}

// ---- os-release ----

struct OsAnswer {
    const char* file;  // in tests/fixtures/os-release
    const char* name;
    const char* id;
    const char* version_id;
    const char* version_codename;
    const char* pretty_name;
    const char* variant_id;
    int version;
    bool version_missing;  // "Invalid argument: stoi" on standard error
};

const OsAnswer OS_ANSWERS[] = {
    {"steamos-3.7.16", "SteamOS", "steamos", "3.7.16", "holo", "SteamOS", "steamdeck", 3, false},
    {"steamos-3.6.20", "SteamOS", "steamos", "3.6.20", "holo", "SteamOS", "steamdeck", 3, false},
    {"steamos-2", "SteamOS GNU/Linux", "steamos", "2", "", "SteamOS GNU/Linux 2.0 (brewmaster)", "",
     2, false},
    {"debian-13", "Debian GNU/Linux", "debian", "13", "trixie", "Debian GNU/Linux 13 (trixie)", "",
     13, false},
    {"ubuntu-24.04", "Ubuntu", "ubuntu", "24.04", "noble", "Ubuntu 24.04.3 LTS", "", 24, false},
    {"fedora-42", "Fedora Linux", "fedora", "42", "", "Fedora Linux 42 (Forty Two)", "", 42, false},
    {"aurora-40", "Aurora", "aurora", "40", "Archaeopteryx", "Aurora 40 (FROM Fedora Kinoite)",
     "aurora", 40, false},
    {"almalinux-8.10", "AlmaLinux", "almalinux", "8.10", "", "AlmaLinux 8.10 (Cerulean Leopard)",
     "", 8, false},
    {"centos-7", "CentOS Linux", "centos", "7", "", "CentOS Linux 7 (Core)", "", 7, false},
    {"coreos-766.3.0", "CoreOS", "coreos", "766.3.0", "", "CoreOS 766.3.0", "", 766, false},
    {"kali-2019.4", "Kali GNU/Linux", "kali", "2019.4", "kali-rolling", "Kali GNU/Linux Rolling",
     "", 2019, false},
    {"nixos-25.05", "NixOS", "nixos", "25.05", "warbler", "NixOS 25.05 (Warbler)", "", 25, false},
    {"alpine-3.23.2", "Alpine Linux", "alpine", "3.23.2", "", "Alpine Linux v3.23", "", 3, false},
    {"arch-rolling", "Arch Linux", "arch", "TEMPLATE_VERSION_ID", "", "Arch Linux", "", 0, true},
    {"gentoo-rolling", "Gentoo", "gentoo", "", "", "Gentoo/Linux", "", 0, true},
    // CRLF line ends: every value keeps its carriage return, so quotes stay
    // and the quoted VERSION has no leading number; VERSION_ID's is read.
    {"slackware-15.0", "Slackware\r", "slackware\r", "15.0\r", "stable\r",
     "\"Slackware 15.0 x86_64\"\r", "", 15, false},
};

class OsReleaseCorpus : public testing::TestWithParam<OsAnswer> {};

TEST_P(OsReleaseCorpus, KnownAnswer) {
    const OsAnswer& a = GetParam();
    std::string err;
    FOSVerInfo info = read_os_release(FIXTURES + "/os-release/" + a.file + ".os-release", err);
    EXPECT_EQ(err, a.version_missing ? INVALID : "");
    EXPECT_STREQ(info.name.c_str(), a.name);
    EXPECT_STREQ(info.id.c_str(), a.id);
    EXPECT_STREQ(info.version_id.c_str(), a.version_id);
    EXPECT_STREQ(info.version_codename.c_str(), a.version_codename);
    EXPECT_STREQ(info.pretty_name.c_str(), a.pretty_name);
    EXPECT_STREQ(info.variant_id.c_str(), a.variant_id);
    EXPECT_EQ(info.version, a.version);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OsReleaseCorpus, testing::ValuesIn(OS_ANSWERS),
                         [](const testing::TestParamInfo<OsAnswer>& info) {
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Every real file has NAME and ID; at most the VERSION message is printed.
void expect_sane_os_release(const std::string& file) {
    SCOPED_TRACE(file);
    std::string err;
    FOSVerInfo info = read_os_release(file, err);
    EXPECT_TRUE(err == "" || err == INVALID) << err;
    EXPECT_NE(std::string(info.name.c_str()), "");
    EXPECT_NE(std::string(info.id.c_str()), "");
}

TEST(OsReleaseCorpus, EveryFixtureFile) {
    for (const std::string& file : entries_of(FIXTURES + "/os-release")) {
        expect_sane_os_release(file);
    }
}

TEST(OsReleaseCorpus, EverySharedCorpusFile) {
    if (!fs::is_directory(CORPUS + "/os-release")) {
        GTEST_SKIP() << "no shared corpus at " << CORPUS;
    }
    std::size_t steamdeck = 0;
    for (const std::string& file : entries_of(CORPUS + "/os-release")) {
        expect_sane_os_release(file);
        std::string err;
        FOSVerInfo info = read_os_release(file, err);
        if (std::string(info.variant_id.c_str()) == "steamdeck") {
            ++steamdeck;
            EXPECT_STREQ(info.name.c_str(), "SteamOS") << file;
        }
    }
    EXPECT_GE(steamdeck, 2u);  // SteamOS 3.6 and 3.7
}

// ---- /sys/class/power_supply ----

struct PowerAnswer {
    const char* sample;  // in tests/fixtures/power_supply
    bool has_battery;
    bool is_connected_to_ac;
    int battery_percent;
};

const std::map<std::string, PowerAnswer> POWER_ANSWERS = [] {
    const PowerAnswer answers[] = {
        {"dell-bat0-charging-uevent", true, true, 98},
        {"laptop-bat1-charging", true, true, 99},
        {"thinkpad-dual-battery-charging", true, true, 69},
        // "Full", on an adapter whose type the report left out but that is online.
        {"laptop-bat0-full-ac-online", true, true, 100},
        {"laptop-bat1-full-adp1", true, true, 96},
        {"surface-pro-4-bat1-only", true, false, 21},
        {"thinkpad-bat0-discharging", true, false, 68},
        {"thinkpad-dual-battery-bat0-unknown", true, false, 5},
        {"thinkpad-dual-battery-discharging", true, false, 9},
        {"laptop-bat0-not-charging", true, false, 0},  // no capacity file
        {"wsl2-bat0-not-charging-capital", true, false, 0},
        // No BATn: a battery of another name; its adapters' online is not known.
        {"fujitsu-lifebook-e5412-cmb1", true, false, 94},
        // Peripherals' batteries: scope Device, or no type.
        {"dualsense-controller-battery", false, false, 0},
        {"nintendo-switch-controllers-level-only", false, false, 0},
        {"logitech-hidpp-mouse", false, false, 0},
        {"hid-touchscreen-stylus-scope", false, false, 0},
    };
    std::map<std::string, PowerAnswer> by_name;
    for (const PowerAnswer& a : answers) by_name[a.sample] = a;
    return by_name;
}();

void expect_power_answer(const std::string& sample_dir, const PowerAnswer& a) {
    SCOPED_TRACE(sample_dir);
    FBattery battery = read_power_supply(sample_dir);
    EXPECT_EQ(battery.has_battery, a.has_battery);
    EXPECT_EQ(battery.is_connected_to_ac, a.is_connected_to_ac);
    EXPECT_EQ(battery.battery_percent, a.battery_percent);
}

TEST(PowerSupplyCorpus, EveryFixtureSampleHasItsKnownAnswer) {
    std::set<std::string> seen;
    for (const std::string& dir : entries_of(FIXTURES + "/power_supply")) {
        const std::string name = fs::path(dir).filename();
        auto answer = POWER_ANSWERS.find(name);
        ASSERT_NE(answer, POWER_ANSWERS.end()) << "no known answer for " << name;
        expect_power_answer(dir, answer->second);
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), POWER_ANSWERS.size());
}

// Samples known only by their layout (empty directories, no values reported).
TEST(PowerSupplyCorpus, LayoutOnlySamples) {
    const struct {
        std::vector<std::string> dirs;
        bool has_battery;
    } layouts[] = {
        {{"ACAD", "BAT1"}, true},   // Steam Deck
        {{"ADP1", "CMB0"}, false},  // CMB0 without its type is no battery
        {{"AC0", "BAT0"}, true},
    };
    for (const auto& layout : layouts) {
        TempDir sample;
        for (const std::string& dir : layout.dirs) sample.make_dir(dir);
        expect_power_answer(sample.path(), {"", layout.has_battery, false, 0});
    }
}

TEST(PowerSupplyCorpus, EverySharedCorpusSample) {
    if (!fs::is_directory(CORPUS + "/power_supply")) {
        GTEST_SKIP() << "no shared corpus at " << CORPUS;
    }
    for (const std::string& dir : entries_of(CORPUS + "/power_supply")) {
        auto answer = POWER_ANSWERS.find(fs::path(dir).filename());
        if (answer != POWER_ANSWERS.end()) {
            expect_power_answer(dir, answer->second);
        } else {
            // Without a known answer, what holds for every tree: a percentage
            // only comes from a battery, and never above 100.
            SCOPED_TRACE(dir);
            const FBattery battery = read_power_supply(dir);
            EXPECT_LE(battery.battery_percent, 100);
            if (!battery.has_battery) {
                EXPECT_EQ(battery.battery_percent, 0);
            }
        }
    }
}

}  // namespace
