// Badly written, oversized, oddly typed and unreadable system files, end to
// end: the test host (tests/e2e/host.cpp) runs over the built shared library
// in a private mount namespace where the case's files stand in for
// /proc/cpuinfo, /etc/os-release, /usr/lib/os-release, /sys/class/power_supply,
// /sys/class/drm, /sys/class/dmi/id and /proc/bus/input/devices. Whatever the
// files hold, the host must run to its end (no exception, no signal, no hang),
// get the records the reading rules give, and keep its own output whole and
// in order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Handhelds.h"
#include "Lines.h"
#include "MountNamespace.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string HOST = E2E_HOST_PATH;
const std::string LIBRARY = CORVANE_LIBRARY_PATH;
const std::vector<std::string> QUERIES = {"cpu",      "device",  "os",    "battery", "docked",
                                          "criteria", "signals", "linux", "wine",    "hardware"};

// One entry of the made-up machine, by its path in the case's directory:
// "cpuinfo", "os-release" (for /etc), "usr-os-release" (for /usr/lib),
// "power_supply/...", "drm/...", "dmi/..." and "input-devices". A file holds head followed by body
// repeated; a sparse file holds head and zeros up to `repeat` bytes that take no disk.
struct Entry {
    enum Kind { FILE, DIRECTORY, FIFO, SYMLINK, SPARSE } kind;
    std::string path;
    std::string head;  // file content; for a symbolic link, its target
    std::string body = "";
    std::size_t repeat = 0;
    int mode = -1;  // permission bits to set, or -1 for the default ones
};

struct HostileCase {
    std::string name;
    std::vector<Entry> entries;
    std::map<std::string, std::string> expected;  // host output "key=value" lines
    bool unprivileged = false;                    // run the host as user nobody
    int most_ms = 0;  // when set, the host's whole run takes less than this
};

Entry file(std::string path, std::string content, int mode = -1) {
    return {Entry::FILE, std::move(path), std::move(content), "", 0, mode};
}
Entry big_file(std::string path, std::string head, std::string body, std::size_t repeat) {
    return {Entry::FILE, std::move(path), std::move(head), std::move(body), repeat};
}
Entry directory(std::string path, int mode = -1) {
    return {Entry::DIRECTORY, std::move(path), "", "", 0, mode};
}
Entry sparse(std::string path, std::string head, std::size_t size) {
    return {Entry::SPARSE, std::move(path), std::move(head), "", size};
}
Entry fifo(std::string path) { return {Entry::FIFO, std::move(path), ""}; }
Entry symlink(std::string path, std::string target) {
    return {Entry::SYMLINK, std::move(path), std::move(target)};
}

// All bytes of a string literal, NUL bytes inside it included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

const std::string ONE_MIB_X(1 << 20, 'x');
const std::string ONE_MIB_Y(1 << 20, 'y');

// One processor block of a real two-socket Xeon, repeated to make 50 MiB.
const std::string XEON_BLOCK =
    "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 63\n"
    "model name\t: Intel(R) Xeon(R) CPU E5-2650 v3 @ 2.30GHz\nstepping\t: 2\n"
    "cpu MHz\t\t: 2300.000\ncache size\t: 25600 KB\nphysical id\t: 0\nsiblings\t: 20\n"
    "core id\t\t: 0\ncpu cores\t: 10\napicid\t\t: 0\nfpu\t\t: yes\ncpuid level\t: 15\n"
    "wp\t\t: yes\nflags\t\t: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov pat "
    "pse36 clflush dts acpi mmx fxsr sse sse2 ss ht tm pbe syscall nx pdpe1gb rdtscp lm "
    "constant_tsc arch_perfmon pebs bts rep_good nopl xtopology nonstop_tsc aperfmperf eagerfpu "
    "pni pclmulqdq dtes64 monitor ds_cpl vmx smx est tm2 ssse3 fma cx16 xtpr pdcm pcid dca "
    "sse4_1 sse4_2 x2apic movbe popcnt tsc_deadline_timer aes xsave avx f16c rdrand lahf_lm abm "
    "ida arat epb pln pts dtherm tpr_shadow vnmi flexpriority ept vpid fsgsbase tsc_adjust bmi1 "
    "avx2 smep bmi2 erms invpcid cqm xsaveopt cqm_llc cqm_occup_llc\n"
    "bogomips\t: 4594.43\nclflush size\t: 64\ncache_alignment\t: 64\n"
    "address sizes\t: 46 bits physical, 48 bits virtual\npower management:\n\n";
const std::size_t FIFTY_MIB_BLOCKS = (50u << 20) / XEON_BLOCK.size() + 1;
const std::size_t THREE_MIB_BLOCKS = (3u << 20) / XEON_BLOCK.size();
const std::size_t GIB = 1u << 30;

// Input devices as the kernel lists them: a USB keyboard (keys 1..63 and
// more), a USB mouse and the AT keyboard of a laptop.
const std::string USB_KEYBOARD_BLOCK =
    "I: Bus=0003 Vendor=046d Product=c31c Version=0110\nN: Name=\"Logitech USB Keyboard\"\n"
    "P: Phys=usb-0000:00:14.0-2/input0\nS: Sysfs=/devices/pci0000:00/0000:00:14.0/usb1/1-2/"
    "1-2:1.0/0003:046D:C31C.0001/input/input3\nU: Uniq=\nH: Handlers=sysrq kbd event3 leds\n"
    "B: PROP=0\nB: EV=120013\nB: KEY=1000000000007 ff9f207ac14057ff febeffdfffefffff "
    "fffffffffffffffe\nB: MSC=10\nB: LED=1f\n";
const std::string USB_MOUSE_BLOCK =
    "I: Bus=0003 Vendor=046d Product=c077 Version=0111\nN: Name=\"Logitech USB Optical Mouse\"\n"
    "S: Sysfs=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/0003:046D:C077.0002/input/"
    "input4\nH: Handlers=mouse0 event4\nB: PROP=0\nB: EV=17\nB: KEY=70000 0 0 0 0\n"
    "B: REL=903\nB: MSC=10\n";
const std::string AT_KEYBOARD_BLOCK =
    "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
    "N: Name=\"AT Translated Set 2 keyboard\"\nS: Sysfs=/devices/platform/i8042/serio0/input/"
    "input0\nH: Handlers=sysrq kbd event0 leds\nB: PROP=0\nB: EV=120013\n"
    "B: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\nB: MSC=10\nB: LED=7\n";

const std::string STEAMOS =
    "NAME=\"SteamOS\"\nPRETTY_NAME=\"SteamOS\"\nVERSION_CODENAME=holo\nID=steamos\n"
    "ID_LIKE=arch\nVARIANT_ID=steamdeck\nVERSION_ID=3.7.16\nVERSION=3\n";

// A battery BAT0 whose capacity file holds `capacity`, behind which BAT1
// reads 55: a capacity that is not a number sends the search on to BAT1.
HostileCase capacity_case(std::string name, std::string capacity, std::string percent) {
    return {std::move(name),
            {file("power_supply/BAT0/status", "Discharging\n"),
             file("power_supply/BAT0/capacity", std::move(capacity)),
             file("power_supply/BAT1/capacity", "55\n")},
            {{"battery.has_battery", "1"},
             {"battery.is_connected_to_ac", "0"},
             {"battery.battery_percent", std::move(percent)}}};
}

std::vector<HostileCase> hostile_cases() {
    return {
        // /proc/cpuinfo
        {"CpuinfoEmpty",
         {file("cpuinfo", "")},
         {{"cpu.vendor_id", ""},
          {"cpu.model_name", ""},
          {"cpu.physical_cores", "0"},
          {"cpu.logical_cores", "0"},
          {"cpu.flag_count", "0"},
          {"device.device", "DESKTOP"}}},
        {"CpuinfoWithoutFinalLineBreak",
         {file("cpuinfo",
               "vendor_id\t: AuthenticAMD\nmodel name\t: AMD Custom APU 0405\n"
               "cpu cores\t: 4")},
         {{"cpu.vendor_id", "AuthenticAMD"},
          {"cpu.physical_cores", "4"},
          {"device.device", "STEAM_DECK"},
          {"device.steam_deck_model", "APU_0405"}}},
        {"CpuinfoWithNulBytesInsideLines",
         {file("cpuinfo", bytes("vendor_id\t: Genu\0ineIntel\nmodel name\t: A\0B\n"
                                "cpu cores\t: 4\0 2\nflags\t\t: fpu \0ht sse\0x\n"))},
         {{"cpu.vendor_id", "Genu"},
          {"cpu.model_name", "A"},
          {"cpu.physical_cores", "4"},
          {"cpu.logical_cores", "4"},  // "\0ht" is not the word "ht"
          {"cpu.flag_count", "3"},
          {"cpu.flags", "fpu sse"}}},
        {"CpuinfoWithInvalidUtf8",
         {file("cpuinfo",
               "vendor_id\t: \xc3\x28\xa0\xa1\nmodel name\t: \xff\xfe CPU \xed\xa0\x80\n"
               "cpu cores\t: 2\nflags\t: \xf0\x28\x8c\xbc ht\n")},
         {{"cpu.vendor_id", "\xc3\x28\xa0\xa1"},
          {"cpu.model_name", "\xff\xfe CPU \xed\xa0\x80"},
          {"cpu.physical_cores", "2"},
          {"cpu.logical_cores", "4"},
          {"cpu.flag_count", "2"}}},
        {"CpuinfoWithOneMiBLine",
         {big_file("cpuinfo", "cpu cores\t: 6\nmodel name\t: ", "x", 1 << 20)},
         {{"cpu.model_name", ONE_MIB_X}, {"cpu.physical_cores", "6"}}},
        // About 2,000 processors, more than the largest machines list, are
        // read whole; a file of more than a few MiB cannot be read.
        {"CpuinfoOfThreeMiB",
         {big_file("cpuinfo", "", XEON_BLOCK, THREE_MIB_BLOCKS)},
         {{"cpu.vendor_id", "GenuineIntel"},
          {"cpu.model_name", "Intel(R) Xeon(R) CPU E5-2650 v3 @ 2.30GHz"},
          {"cpu.physical_cores", "10"},
          {"cpu.logical_cores", "20"},
          {"cpu.flag_count", "95"}}},
        {"CpuinfoOfFiftyMiB",
         {big_file("cpuinfo", "", XEON_BLOCK, FIFTY_MIB_BLOCKS)},
         {{"cpu.vendor_id", ""},
          {"cpu.model_name", ""},
          {"cpu.physical_cores", "0"},
          {"cpu.flag_count", "0"}}},
        {"CpuinfoWithCrlfLineEnds",
         {file("cpuinfo",
               "vendor_id\t: GenuineIntel\r\nmodel name\t: Test CPU\r\n"
               "cpu cores\t: 4\r\nflags\t\t: fpu ht\r\n\r\n")},
         {{"cpu.vendor_id", "GenuineIntel\\r"},
          {"cpu.model_name", "Test CPU\\r"},
          {"cpu.physical_cores", "4"},
          {"cpu.logical_cores", "8"},
          {"cpu.flags", "fpu ht"}}},
        {"CpuinfoKeysWithoutValues",
         {file("cpuinfo", "vendor_id\t:\nmodel name:\ncpu cores\t:\nflags\t:\n:\n:::\nsiblings\n")},
         {{"cpu.vendor_id", ""},
          {"cpu.model_name", ""},
          {"cpu.physical_cores", "0"},
          {"cpu.flag_count", "0"}}},
        {"CpuinfoDuplicateKeys",
         {file("cpuinfo",
               "model name\t: First\ncpu cores\t: 2\nflags\t: fpu\n\n"
               "model name\t: Second\ncpu cores\t: 3\nflags\t: sse ht\n")},
         {{"cpu.model_name", "Second"},
          {"cpu.physical_cores", "3"},
          {"cpu.logical_cores", "6"},
          {"cpu.flags", "fpu ht sse"}}},
        // The error line for the missing "cpu cores" comes at the end of the
        // parse; the record must not change when the host's sink reads other
        // files then: a small one into the same buffer, or one of more than
        // the 1 MiB a buffer keeps, for which a new buffer is allocated.
        {"CpuinfoWithoutCpuCores",
         {file("cpuinfo", "siblings\t: 8\nvendor_id\t: AuthenticAMD\nmodel name\t: M\n")},
         {{"cpu.vendor_id", "AuthenticAMD"},
          {"cpu.physical_cores", "0"},
          {"cpu.logical_cores", "8"}}},
        {"CpuinfoWithoutCpuCoresBesideALargeOsRelease",
         {file("cpuinfo", "siblings\t: 8\nvendor_id\t: AuthenticAMD\nmodel name\t: M\n"),
          big_file("os-release", "NAME=Large\nVERSION=5\n", "COMMENT=" + std::string(100, 'c') + "\n",
                   12000)},
         {{"cpu.physical_cores", "0"}, {"cpu.logical_cores", "8"}, {"os.name", "Large"}}},
        {"CpuinfoIsAFifo",
         {fifo("cpuinfo")},
         {{"cpu.model_name", ""}, {"cpu.physical_cores", "0"}, {"cpu.flag_count", "0"}}},

        // /etc/os-release
        {"OsReleaseReadFailsFallsBackToUsrLib",
         {symlink("os-release", "/proc/self/mem")},
         {{"os.name", "Fallback OS"}, {"os.id", "fallback"}, {"os.version", "3"}}},
        {"OsReleaseEmpty",
         {file("os-release", "")},
         {{"os.name", ""}, {"os.version", "0"}, {"os.pretty_name", ""}}},
        {"OsReleaseWithoutFinalLineBreak",
         {file("os-release", "NAME=SteamOS\nVARIANT_ID=steamdeck"),
          file("power_supply/BAT1/capacity", "50\n")},
         {{"os.name", "SteamOS"},
          {"os.variant_id", "steamdeck"},
          {"device.device", "STEAM_DECK"},
          {"device.steam_deck_model", "UNKNOWN"}}},
        {"OsReleaseWithNulBytesInsideLines",
         {file("os-release", bytes("NAME=Ste\0amOS\nID\0junk=arch\nVERSION=\"4\0 2\"\n"))},
         {{"os.name", "Ste"}, {"os.id", "arch"}, {"os.version", "4"}}},
        {"OsReleaseWithInvalidUtf8",
         {file("os-release", "NAME=\xc3\x28\nPRETTY_NAME=\"\xff\xfe\xfd\"\nVERSION=\xe2\x82 1\n")},
         {{"os.name", "\xc3\x28"}, {"os.pretty_name", "\xff\xfe\xfd"}, {"os.version", "0"}}},
        {"OsReleaseWithOneMiBLine",
         {big_file("os-release", "VERSION=9\nPRETTY_NAME=", "y", 1 << 20)},
         {{"os.pretty_name", ONE_MIB_Y}, {"os.version", "9"}}},
        {"OsReleaseWithCrlfLineEnds",
         {file("os-release", "NAME=\"Test OS\"\r\nID=test\r\nVERSION=\"7 (Seven)\"\r\n")},
         {{"os.name", "\"Test OS\"\\r"}, {"os.id", "test\\r"}, {"os.version", "0"}}},
        {"OsReleaseKeysWithoutValues",
         {file("os-release", "NAME=\nID=\nVERSION=\n=x\nPRETTY_NAME\n")},
         {{"os.name", ""}, {"os.id", ""}, {"os.version", "0"}, {"os.pretty_name", ""}}},
        {"OsReleaseDuplicateKeys",
         {file("os-release", "NAME=First\nNAME=Second\nID=a\nID=\nVERSION=1\nVERSION=2\n")},
         {{"os.name", "Second"}, {"os.id", "a"}, {"os.version", "2"}}},

        // /sys/class/power_supply
        capacity_case("CapacityWithPlusSign", "+7\n", "7"),
        capacity_case("CapacityInHex", "0x10\n", "0"),
        capacity_case("CapacityWithExponent", "1e3\n", "1"),
        capacity_case("CapacityMinusZero", "-0\n", "0"),
        capacity_case("CapacityNegative", "-5\n", "0"),
        capacity_case("CapacityAboveHundred", "300\n", "100"),
        capacity_case("CapacityOfLongDigitRun", std::string(100000, '9') + "\n", "55"),
        capacity_case("CapacityWithLongLeadingZeros", std::string(4000, '0') + "42\n", "42"),
        // More than the page a sysfs attribute holds: it cannot be read.
        capacity_case("CapacityOverAPage", std::string(100000, '0') + "42\n", "55"),
        capacity_case("CapacityOfOneMiBLine", std::string(1 << 20, '7'), "55"),
        capacity_case("CapacityEmpty", "", "55"),
        capacity_case("CapacityOnlyALineBreak", "\n", "55"),
        capacity_case("CapacityWithCrlf", "80\r\n", "80"),
        capacity_case("CapacityWithNul",
                      bytes("6\0"
                            "1\n"),
                      "6"),
        {"StatusIsADirectory",
         {directory("power_supply/BAT0/status"), file("power_supply/BAT0/capacity", "50\n")},
         {{"battery.has_battery", "1"},
          {"battery.is_connected_to_ac", "0"},
          {"battery.battery_percent", "50"}}},
        {"StatusWithCrlf",
         {file("power_supply/BAT0/status", "Charging\r\n"),
          file("power_supply/BAT0/capacity", "50\n")},
         {{"battery.is_connected_to_ac", "0"}, {"battery.battery_percent", "50"}}},
        {"BatteryIsADanglingSymlink",
         {symlink("power_supply/BAT0", "/nowhere/BAT0")},
         {{"battery.has_battery", "0"},
          {"battery.battery_percent", "0"},
          {"device.device", "DESKTOP"}}},
        {"BatteryIsAFifo",
         {fifo("power_supply/BAT0")},
         {{"battery.has_battery", "1"},
          {"battery.is_connected_to_ac", "0"},
          {"battery.battery_percent", "0"},
          {"device.device", "LAPTOP"}}},
        {"StatusAndCapacityAreFifos",
         {fifo("power_supply/BAT0/status"), fifo("power_supply/BAT0/capacity"),
          file("power_supply/BAT1/status", "Charging\n"),
          file("power_supply/BAT1/capacity", "30\n")},
         {{"battery.has_battery", "1"},
          {"battery.is_connected_to_ac", "1"},
          {"battery.battery_percent", "30"}}},

        // A capacity whose read fails (EIO) or a character device is passed
        // over like any other that cannot be read.
        {"CapacityReadFails",
         {file("power_supply/BAT0/status", "Discharging\n"),
          symlink("power_supply/BAT0/capacity", "/proc/self/mem"),
          file("power_supply/BAT1/capacity", "55\n")},
         {{"battery.has_battery", "1"}, {"battery.battery_percent", "55"}}},
        {"CapacityIsACharacterDevice",
         {file("power_supply/BAT0/status", "Discharging\n"),
          symlink("power_supply/BAT0/capacity", "/dev/zero"),
          file("power_supply/BAT1/capacity", "55\n")},
         {{"battery.has_battery", "1"}, {"battery.battery_percent", "55"}}},

        // Files the host's user may not read.
        {"UnreadableCpuinfo",
         {file("cpuinfo", "model name\t: Secret CPU\ncpu cores\t: 8\n", 0000)},
         {{"cpu.model_name", ""}, {"cpu.physical_cores", "0"}},
         true},
        {"UnreadableOsReleaseFallsBackToUsrLib",
         {file("os-release", "NAME=Secret\n", 0000)},
         {{"os.name", "Fallback OS"}, {"os.id", "fallback"}, {"os.version", "3"}},
         true},
        {"UnreadableBatteryFiles",
         {file("power_supply/BAT0/status", "Charging\n", 0000),
          file("power_supply/BAT0/capacity", "90\n", 0000),
          file("power_supply/BAT1/capacity", "20\n")},
         {{"battery.has_battery", "1"},
          {"battery.is_connected_to_ac", "0"},
          {"battery.battery_percent", "20"}},
         true},
        {"UnreadableBatteryDirectory",
         {file("power_supply/BAT0/status", "Charging\n"),
          file("power_supply/BAT0/capacity", "90\n"), directory("power_supply/BAT0", 0000)},
         {{"battery.has_battery", "1"},
          {"battery.is_connected_to_ac", "0"},
          {"battery.battery_percent", "0"}},
         true},
        {"UnreadablePowerSupplyDirectory",
         {file("power_supply/BAT0/capacity", "90\n"), directory("power_supply", 0000)},
         {{"battery.has_battery", "0"}, {"battery.battery_percent", "0"}},
         true},

        // /sys/class/drm: a connector that cannot be read is passed over.
        {"DrmStatusIsAFifo",
         {fifo("drm/card0-DP-1/status"), file("drm/card0-DP-1/enabled", "enabled\n"),
          file("drm/card0-HDMI-A-1/status", "connected\n"),
          file("drm/card0-HDMI-A-1/enabled", "enabled\n")},
         {{"criteria.external_monitor", "1"}, {"criteria.native_resolution", "0"}}},
        {"DrmConnectorIsAFifo",
         {fifo("drm/card0-DP-1"), directory("drm/card0"), directory("drm/renderD128"),
          file("drm/version", "drm 1.1.0 20060810\n")},
         {{"criteria.external_monitor", "0"}, {"criteria.native_resolution", "1"}}},
        {"DrmStatusFollowedByOneMiB",
         {big_file("drm/card1-DP-2/status", "connected\n", "x", 1 << 20),
          big_file("drm/card1-DP-2/enabled", "enabled\n", "y", 1 << 20)},
         {{"criteria.external_monitor", "1"}, {"criteria.native_resolution", "0"}}},
        {"DrmStatusWithNulByte",
         {file("drm/card0-DP-1/status", bytes("connected\0\n")),
          file("drm/card0-DP-1/enabled", bytes("enabled\0\n"))},
         {{"criteria.external_monitor", "0"}, {"criteria.native_resolution", "1"}}},
        {"UnreadableDrmFiles",
         {file("drm/card0-DP-1/status", "connected\n", 0000),
          file("drm/card0-DP-1/enabled", "enabled\n", 0000)},
         {{"criteria.external_monitor", "0"}, {"criteria.native_resolution", "1"}},
         true},

        // /proc/bus/input/devices
        {"InputDevicesIsAFifo",
         {fifo("input-devices")},
         {{"criteria.keyboard", "0"}, {"criteria.mouse", "0"}, {"criteria.controller", "0"}}},
        {"InputDevicesOfThreeMiB",
         {big_file("input-devices", "", USB_KEYBOARD_BLOCK + "\n",
                   (3u << 20) / USB_KEYBOARD_BLOCK.size())},
         {{"criteria.keyboard", "1"}, {"criteria.mouse", "0"}, {"criteria.controller", "0"}}},
        {"InputDevicesOf20MiB",
         {big_file("input-devices", "", USB_KEYBOARD_BLOCK + "\n",
                   (20u << 20) / USB_KEYBOARD_BLOCK.size())},
         {{"criteria.keyboard", "0"}, {"criteria.mouse", "0"}, {"criteria.controller", "0"}}},
        {"InputDevicesWithoutBlankLines",
         {file("input-devices", AT_KEYBOARD_BLOCK + USB_MOUSE_BLOCK)},
         {{"criteria.keyboard", "0"}, {"criteria.mouse", "1"}}},
        {"InputDevicesWithNulBytes",
         {
             file("input-devices", bytes("I: Bus=0003 Vendor=046d Product=c31c Version=0110\n"
                                         "N: Name=\"Logitech \0Keyboard\"\n"
                                         "S: Sysfs=/devices/pci0000:00/usb1/1-2/input/input3\n"
                                         "B: EV=120013\nB: KEY=\0fffffffe\n\n")),
         },
         {{"criteria.keyboard", "0"}, {"criteria.mouse", "0"}}},
        {"InputDevicesKeyOfThousandsOfWords",
         {big_file("input-devices",
                   "I: Bus=0003 Vendor=1234 Product=5678 Version=0001\n"
                   "S: Sysfs=/devices/pci0000:00/usb1/1-3/input/input9\nB: EV=3\nB: KEY=",
                   "ffffffffffffffff ", 5000)},
         {{"criteria.keyboard", "1"}, {"criteria.mouse", "0"}}},
        {"UnreadableInputDevices",
         {file("input-devices", USB_KEYBOARD_BLOCK, 0000)},
         {{"criteria.keyboard", "0"}},
         true},

        // /sys/class/dmi/id: firmware that cannot be read does not stand in
        // the way of SteamOS's Steam Deck answer.
        {"DmiVendorIsAFifo",
         {fifo("dmi/sys_vendor"), file("os-release", STEAMOS),
          file("power_supply/BAT1/capacity", "50\n")},
         {{"device.device", "STEAM_DECK"}, {"device.steam_deck_model", "UNKNOWN"}}},
        {"DmiVendorReadFails",
         {symlink("dmi/sys_vendor", "/proc/self/mem"), file("os-release", STEAMOS),
          file("power_supply/BAT1/capacity", "50\n")},
         {{"device.device", "STEAM_DECK"}, {"device.steam_deck_model", "UNKNOWN"}}},
        {"DmiVendorIsACharacterDevice",
         {symlink("dmi/sys_vendor", "/dev/urandom"), file("os-release", STEAMOS),
          file("power_supply/BAT1/capacity", "50\n")},
         {{"device.device", "STEAM_DECK"}, {"device.steam_deck_model", "UNKNOWN"}}},
        // The hardware record's files: a panel's modes and EDID, the
        // firmware's names. What cannot be read is 0 or empty, never a wait.
        {"PanelEdidIsAFifo",
         {file("drm/card0-eDP-1/status", "connected\n"),
          file("drm/card0-eDP-1/modes", "1280x800\n"), fifo("drm/card0-eDP-1/edid")},
         {{"hardware.panel", "1280x800 NORMAL 0Hz 0x0mm"}, {"hardware.form_factor", "DESKTOP"}}},
        // An EDID holds at most 256 blocks of 128 bytes; one of more is no
        // EDID, and the panel keeps its modes.
        {"PanelEdidOf256Blocks",
         {big_file("drm/card0-eDP-1/edid", handhelds::edid({1280, 800, 60, 160, 100}), "\xff",
                   255 * 128),
          file("drm/card0-eDP-1/status", "connected\n"),
          file("drm/card0-eDP-1/modes", "1280x800\n")},
         {{"hardware.panel", "1280x800 NORMAL 60Hz 160x100mm"}}},
        {"PanelEdidOfEightMiB",
         {big_file("drm/card0-eDP-1/edid", handhelds::edid({1280, 800, 60, 160, 100}), "\xff",
                   8u << 20),
          file("drm/card0-eDP-1/status", "connected\n"),
          file("drm/card0-eDP-1/modes", "1280x800\n")},
         {{"hardware.panel", "1280x800 NORMAL 0Hz 0x0mm"}}},
        // Sparse files of gigabytes, as a container's or a FUSE mount's files
        // can be: each costs its limit's bytes, milliseconds, and only its own
        // field is left out. A tebibyte EDID must not lose the record.
        {"SparseFilesOfGibibytes",
         {sparse("drm/card0-eDP-1/edid", handhelds::edid({1280, 800, 60, 160, 100}), 4 * GIB),
          sparse("drm/card0-eDP-1/modes", "", 4 * GIB),
          file("drm/card0-eDP-1/status", "connected\n"), file("dmi/sys_vendor", "AYANEO\n"),
          sparse("dmi/product_name", "", 2 * GIB), sparse("cpuinfo", XEON_BLOCK, 2 * GIB),
          sparse("input-devices", USB_KEYBOARD_BLOCK, 2 * GIB)},
         {{"hardware.panel", "0x0 NORMAL 0Hz 0x0mm"},
          {"hardware.vendor", "AYANEO"},
          {"hardware.model", ""},
          {"cpu.model_name", ""},
          {"criteria.keyboard", "0"}},
         false,
         5000},
        {"SparseEdidOfATebibyte",
         {sparse("drm/card0-eDP-1/edid", handhelds::edid({1280, 800, 60, 160, 100}),
                 std::size_t(1) << 40),
          file("drm/card0-eDP-1/status", "connected\n"),
          sparse("drm/card0-eDP-1/modes", "1280x800\n", 4 * GIB),
          file("dmi/sys_vendor", "AYANEO\n")},
         {{"hardware.panel", "1280x800 NORMAL 0Hz 0x0mm"}, {"hardware.vendor", "AYANEO"}},
         false,
         5000},
        {"PanelModesAndStatusHostile",
         {symlink("drm/card0-eDP-1/modes", "/dev/urandom"),
          file("drm/card0-eDP-1/status", "connected\n"), fifo("drm/card0-DSI-1/status"),
          file("drm/card0-DSI-1/modes", "800x1280\n"),
          file("drm/card0-LVDS-1/status", bytes("connected\0\n"))},
         {{"hardware.panel", "0x0 NORMAL 0Hz 0x0mm"}}},
        {"PanelModesGarbage",
         {file("drm/card0-eDP-1/status", "connected\n"),
          big_file("drm/card0-eDP-1/modes", "", "9", 1 << 20)},
         {{"hardware.panel", "0x0 NORMAL 0Hz 0x0mm"}}},
        {"DmiNamesHostile",
         {file("dmi/sys_vendor", "ZOTAC\n"), symlink("dmi/product_name", "/dev/urandom"),
          fifo("dmi/board_name"), symlink("dmi/board_vendor", "/proc/self/mem")},
         {{"hardware.form_factor", "DESKTOP"},
          {"hardware.vendor", "ZOTAC"},
          {"hardware.model", ""},
          {"hardware.known", "0"}}},
        {"DmiNamesWithNulAndCrlf",
         {file("dmi/sys_vendor", "GPD\r\n"), file("dmi/product_name", bytes("G1618-04\0\n"))},
         {{"hardware.vendor", "GPD"}, {"hardware.known", "0"}}},
        // More than a page is a vendor that cannot be read, as a FIFO is.
        {"DmiVendorOfOneMiB",
         {big_file("dmi/sys_vendor", "Valve", "e", 1 << 20), file("os-release", STEAMOS),
          file("power_supply/BAT1/capacity", "50\n")},
         {{"device.device", "STEAM_DECK"}, {"device.steam_deck_model", "UNKNOWN"}}},
    };
}

// The defaults every case starts from: a plain desktop.
void write_defaults(const TempDir& tmp) {
    tmp.write("cpuinfo",
              "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Test CPU\n"
              "cpu cores\t: 4\nflags\t\t: fpu sse2\n\n");
    tmp.write("os-release",
              "NAME=\"Test OS\"\nID=test\nVERSION=\"7 (Seven)\"\nVERSION_ID=7\n"
              "PRETTY_NAME=\"Test OS 7\"\n");
    tmp.write("usr-os-release", "NAME=\"Fallback OS\"\nID=fallback\nVERSION=3\n");
    tmp.make_dir("power_supply");
    tmp.make_dir("drm");
    tmp.make_dir("dmi");
    tmp.write("input-devices", "");
}

void make_entry(const TempDir& tmp, const Entry& entry) {
    const std::string path = tmp / entry.path;
    fs::create_directories(fs::path(path).parent_path());
    switch (entry.kind) {
        case Entry::FILE: {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << entry.head;
            for (std::size_t i = 0; i < entry.repeat; ++i) out << entry.body;
            ASSERT_TRUE(out.good()) << path;
            break;
        }
        case Entry::DIRECTORY:
            fs::create_directories(path);
            break;
        case Entry::FIFO:
            fs::remove(path);
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
            break;
        case Entry::SYMLINK:
            fs::remove(path);
            ASSERT_EQ(::symlink(entry.head.c_str(), path.c_str()), 0) << path;
            break;
        case Entry::SPARSE: {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << entry.head;
            out.close();
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(entry.repeat)), 0) << path;
            break;
        }
    }
    if (entry.mode >= 0) {
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(entry.mode)), 0) << path;
    }
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A whole line the library writes on standard output.
bool is_library_line(const std::string& line) {
    static const std::vector<std::string> lines = {
        "Corvane V" CORVANE_PROJECT_VERSION " ready",
        "Getting cpu info",
        "This feature is not supported on unix systems yet.",
        "This feature is not supported on unix-based systems yet.",
        "Error: Dock detection is currently only supported on Steam Decks.",
        "Steam Deck OS detected but model is unknown.",
    };
    for (const std::string& known : lines) {
        if (line == known) return true;
    }
    return starts_with(line, "Steam Deck detected by CPU model name: ");
}

// A whole line of the host's own.
bool is_host_line(const std::string& line) {
    for (const char* prefix : {"host: ", "init=", "cpu.", "device.", "os.", "battery.", "docked=",
                               "criteria.", "signals.", "linux=", "wine=", "hardware."}) {
        if (starts_with(line, prefix)) return true;
    }
    return false;
}

// A copy of the host and the library that user nobody may run, wherever the
// build directory is.
std::string unprivileged_host(const TempDir& tmp) {
    const std::string dir = tmp.make_dir("bin");
    fs::copy_file(HOST, dir + "/corvane-e2e-host");
    fs::copy_file(LIBRARY, dir + "/libCorvaneLibShared.so.2");
    ::chmod(tmp.path().c_str(), 0755);
    ::chmod(dir.c_str(), 0755);
    return dir;
}

class HostileFiles : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        if (!MountNamespace::available()) GTEST_SKIP() << MountNamespace::SKIP_REASON;
    }
    TempDir tmp;
};

// Runs the host over the machine, with or without the sink that asks every
// query on each text, checks what it wrote, and returns its "key=value" fields.
std::map<std::string, std::string> run_host(const MountNamespace& machine,
                                            std::vector<std::string> command, bool sink) {
    // The flag goes just before the queries.
    if (sink) command.insert(command.end() - static_cast<long>(QUERIES.size()), "--sink-asks-everything");
    const std::string run = sink ? "with the asking sink: " : "";
    std::map<std::string, std::string> fields;

    const MountNamespace::Result result = machine.run(command, 120000);
    EXPECT_EQ(result.setup_error, "");
    EXPECT_FALSE(result.timed_out) << run << "the host hung";
    EXPECT_EQ(result.signal, 0) << run << result.err;
    EXPECT_EQ(result.exit_code, 0) << run << result.err;
    if (result.exit_code != 0) return fields;

    // The host's lines are all there, whole and in order, with the library's
    // lines between them.
    const std::vector<std::string> out = lines_of(result.out);
    EXPECT_FALSE(out.empty()) << run;
    if (out.empty()) return fields;
    EXPECT_EQ(out.front(), "host: before") << run;
    EXPECT_EQ(out.back(), "host: after") << run;
    std::size_t next_query = 0;
    for (const std::string& line : out) {
        if (line == "host: query " + (next_query < QUERIES.size() ? QUERIES[next_query] : "")) {
            ++next_query;
        }
        const bool known = is_host_line(line) || is_library_line(line);
        EXPECT_TRUE(known) << run << "unexpected or broken line: " << line.substr(0, 200);
        std::size_t equals = line.find('=');
        if (is_host_line(line) && equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    EXPECT_EQ(next_query, QUERIES.size()) << run << "host query lines missing or out of order";

    // Standard error carries nothing but the library's number-parse lines.
    for (const std::string& line : lines_of(result.err)) {
        EXPECT_TRUE(line == "Invalid argument: stoi" || line == "Out of Range error: stoi")
            << run << "unexpected standard error line: " << line.substr(0, 500);
    }
    return fields;
}

// The bytes a case's files hold.
std::size_t size_of(const std::vector<Entry>& entries) {
    std::size_t size = 0;
    for (const Entry& entry : entries) {
        size += entry.kind == Entry::SPARSE ? entry.repeat
                                            : entry.head.size() + entry.body.size() * entry.repeat;
    }
    return size;
}

TEST_P(HostileFiles, HostRunsToItsEndWithTheRecordsTheRulesGive) {
    const HostileCase& hostile = GetParam();
    write_defaults(tmp);
    for (const Entry& entry : hostile.entries) {
        ASSERT_NO_FATAL_FAILURE(make_entry(tmp, entry));
    }

    std::vector<std::string> command;
    if (hostile.unprivileged) {
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv (util-linux)";
        const std::string bin = unprivileged_host(tmp);
        command = {"/usr/bin/env",           "LD_LIBRARY_PATH=" + bin, "/usr/bin/setpriv",
                   "--reuid=65534",          "--regid=65534",          "--clear-groups",
                   bin + "/corvane-e2e-host"};
    } else {
        command = {HOST};
    }
    command.insert(command.end(), QUERIES.begin(), QUERIES.end());

    MountNamespace machine({{"/proc/cpuinfo", tmp / "cpuinfo"},
                            {"/etc/os-release", tmp / "os-release"},
                            {"/usr/lib/os-release", tmp / "usr-os-release"},
                            {"/sys/class/power_supply", tmp / "power_supply"},
                            {"/sys/class/drm", tmp / "drm"},
                            {"/sys/class/dmi/id", tmp / "dmi"},
                            {"/proc/bus/input/devices", tmp / "input-devices"}});
    const auto started = std::chrono::steady_clock::now();
    std::map<std::string, std::string> fields = run_host(machine, command, false);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
    if (hostile.most_ms > 0) EXPECT_LT(took, hostile.most_ms) << "the host's run, in ms";
    EXPECT_EQ(fields["init"], "1");
    EXPECT_EQ(fields["linux"], "1");
    EXPECT_EQ(fields["wine"], "0");
    EXPECT_EQ(fields["device.platform"], "LINUX");
    for (const auto& [key, value] : hostile.expected) {
        EXPECT_TRUE(fields.count(key) == 1) << key << " missing";
        EXPECT_TRUE(fields[key] == value)
            << key << ": got '" << fields[key].substr(0, 100) << "' (" << fields[key].size()
            << " bytes), expected '" << value.substr(0, 100) << "' (" << value.size() << " bytes)";
    }

    // A sink that asks every query on each text reads other files into the
    // buffers the outer query may still be using: the answers must not
    // change. (Files of many MiB would make that run ask for minutes.)
    if (size_of(hostile.entries) > (4u << 20)) return;
    const std::map<std::string, std::string> with_sink = run_host(machine, command, true);
    for (const auto& [key, value] : fields) {
        const auto found = with_sink.find(key);
        EXPECT_TRUE(found != with_sink.end() && found->second == value)
            << "with the asking sink, " << key << ": got '"
            << (found == with_sink.end() ? "(missing)" : found->second.substr(0, 100))
            << "', without it '" << value.substr(0, 100) << "'";
    }
    EXPECT_EQ(with_sink.size(), fields.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFiles, testing::ValuesIn(hostile_cases()),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             return info.param.name;
                         });

}  // namespace
