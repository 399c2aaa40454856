// Every reader on a file that is not a plain readable one: one table of
// {reader, file kind, expected answer}. Only regular files are read, and a
// file that cannot be read (missing, a dangling link, a directory, a FIFO
// with or without a writer, a character device, a failed read) answers as
// "cannot be read", which is not always what an empty file answers. Nothing
// blocks, and a FIFO's bytes are left where they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battery/BatteryReader.h"
#include "cpu/CpuInfoReader.h"
#include "firmware/DmiReader.h"
#include "display/DrmReader.h"
#include "input/InputDevicesReader.h"
#include "os/OsReleaseReader.h"
#include "TempDir.h"

using namespace CorvaneLib;

namespace {

enum class Kind {
    REGULAR,           // the reader's usual content
    EMPTY,
    MISSING,
    DANGLING_SYMLINK,
    DIRECTORY,
    FIFO,              // no writer
    FIFO_WITH_WRITER,  // a writer that has written the usual content
    CHARACTER_DEVICE,  // a link to /dev/urandom, which hands over lines for ever
    READ_ERROR,        // a link to /proc/self/mem, whose first read fails with EIO
};

const char* name_of(Kind kind) {
    switch (kind) {
        case Kind::REGULAR:
            return "Regular";
        case Kind::EMPTY:
            return "Empty";
        case Kind::MISSING:
            return "Missing";
        case Kind::DANGLING_SYMLINK:
            return "DanglingSymlink";
        case Kind::DIRECTORY:
            return "Directory";
        case Kind::FIFO:
            return "Fifo";
        case Kind::FIFO_WITH_WRITER:
            return "FifoWithWriter";
        case Kind::CHARACTER_DEVICE:
            return "CharacterDevice";
        case Kind::READ_ERROR:
            return "ReadError";
    }
    return "?";
}

// A text as one line: its line breaks dropped.
std::string one_line(std::string text) {
    std::string out;
    for (char c : text) {
        if (c != '\n') out += c;
    }
    return out;
}

struct Reader {
    const char* name;
    std::string path;     // the file under the root that the case makes of its kind
    std::string content;  // what it holds when it is a regular file, or a FIFO's writer wrote
    std::vector<std::pair<std::string, std::string>> others;  // files beside it
    std::string (*answer)(const std::string& root);           // what the reader says, as text
};

// What the reader answered, then what it printed on each stream.
std::string with_texts(std::string answer, const std::string& out, const std::string& err) {
    return answer + "; out: " + one_line(out) + "; err: " + one_line(err);
}

std::string cpu_answer(const std::string& root) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::shared_ptr<FCPUInfo> info = CpuInfoReader::read(root);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    return with_texts(std::string("vendor=") + info->vendor_id.c_str() +
                          " model=" + info->model_name.c_str() +
                          " cores=" + std::to_string(info->physical_cores) + "/" +
                          std::to_string(info->logical_cores) +
                          " flags=" + std::to_string(info->flags.size()),
                      out, err);
}

std::string os_answer(const std::string& root) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::shared_ptr<FOSVerInfo> info = OsReleaseReader::read(root);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    return with_texts(std::string("name=") + info->name.c_str() +
                          " version=" + std::to_string(info->version),
                      out, err);
}

std::string dmi_answer(const std::string& root) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const FirmwareVendor vendor = DmiReader::read_vendor(root);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    const char* name = vendor == FirmwareVendor::VALVE   ? "VALVE"
                       : vendor == FirmwareVendor::OTHER ? "OTHER"
                                                         : "UNREADABLE";
    return with_texts(name, out, err);
}

std::string input_answer(const std::string& root) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const InputPeripherals found = InputDevicesReader::read(root);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    return with_texts(std::string("keyboard=") + (found.keyboard ? "1" : "0") +
                          " mouse=" + (found.mouse ? "1" : "0") +
                          " controller=" + (found.controller ? "1" : "0"),
                      out, err);
}

std::string battery_answer(const std::string& root) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::shared_ptr<FBattery> battery = BatteryReader::read(root);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    return with_texts(std::string("battery=") + (battery->has_battery ? "1" : "0") +
                          " ac=" + (battery->is_connected_to_ac ? "1" : "0") +
                          " percent=" + std::to_string(battery->battery_percent),
                      out, err);
}

std::string drm_answer(const std::string& root) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const DisplayOutputs outputs = DrmReader::read(root);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    return with_texts(std::string("connected=") + (outputs.external_connected ? "1" : "0") +
                          " shown=" + (outputs.external_shown ? "1" : "0"),
                      out, err);
}

const std::string USB_KEYBOARD =
    "I: Bus=0003 Vendor=046d Product=c31c Version=0110\n"
    "S: Sysfs=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/input/input3\n"
    "B: EV=120013\nB: KEY=1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe\n";

const Reader CPUINFO = {"CpuInfo",
                        "proc/cpuinfo",
                        "vendor_id\t: AuthenticAMD\nmodel name\t: Good\ncpu cores\t: 2\n"
                        "flags\t\t: fpu ht\n",
                        {},
                        cpu_answer};
// /etc/os-release, with /usr/lib/os-release to fall back to.
const Reader OS_RELEASE = {"OsRelease",
                           "etc/os-release",
                           "NAME=etc\nVERSION=2\n",
                           {{"usr/lib/os-release", "NAME=usr\nVERSION=1\n"}},
                           os_answer};
const Reader DMI = {"Dmi", "sys/class/dmi/id/sys_vendor", "Valve\n", {}, dmi_answer};
const Reader INPUT_DEVICES = {"InputDevices", "proc/bus/input/devices", USB_KEYBOARD, {},
                              input_answer};
// BAT0's capacity, with BAT1 behind it: a capacity that gives no number sends
// the search on.
const Reader BATTERY = {"Battery",
                        "sys/class/power_supply/BAT0/capacity",
                        "55\n",
                        {{"sys/class/power_supply/BAT0/status", "Discharging\n"},
                         {"sys/class/power_supply/BAT1/capacity", "32\n"}},
                        battery_answer};
// A connector's status, beside an "enabled" that would show its picture.
const Reader DRM = {"Drm",
                    "sys/class/drm/card0-DP-1/status",
                    "connected\n",
                    {{"sys/class/drm/card0-DP-1/enabled", "enabled\n"}},
                    drm_answer};

// The answers, by what the reader made of the file.
const std::string CPU_READ = "vendor=AuthenticAMD model=Good cores=2/4 flags=2; "
                             "out: Getting cpu info; err: ";
const std::string CPU_NOTHING = "vendor= model= cores=0/0 flags=0; "
                                "out: Getting cpu info; err: Invalid argument: stoi";
const std::string OS_READ = "name=etc version=2; out: ; err: ";
const std::string OS_FALLBACK = "name=usr version=1; out: ; err: ";
const std::string OS_EMPTY = "name= version=0; out: ; err: Invalid argument: stoi";
const std::string DMI_VALVE = "VALVE; out: ; err: ";
const std::string DMI_OTHER = "OTHER; out: ; err: ";
const std::string DMI_UNREADABLE = "UNREADABLE; out: ; err: ";
const std::string INPUT_KEYBOARD = "keyboard=1 mouse=0 controller=0; out: ; err: ";
const std::string INPUT_NOTHING = "keyboard=0 mouse=0 controller=0; out: ; err: ";
const std::string BATTERY_BAT0 = "battery=1 ac=0 percent=55; out: ; err: ";
const std::string BATTERY_BAT1 = "battery=1 ac=0 percent=32; out: ; err: ";
const std::string DRM_SHOWN = "connected=1 shown=1; out: ; err: ";
const std::string DRM_NONE = "connected=0 shown=0; out: ; err: ";

struct BadFileCase {
    const Reader* reader;
    Kind kind;
    std::string expected;
};

const BadFileCase CASES[] = {
    {&CPUINFO, Kind::REGULAR, CPU_READ},
    {&CPUINFO, Kind::EMPTY, CPU_NOTHING},
    {&CPUINFO, Kind::MISSING, CPU_NOTHING},
    {&CPUINFO, Kind::DANGLING_SYMLINK, CPU_NOTHING},
    {&CPUINFO, Kind::DIRECTORY, CPU_NOTHING},
    {&CPUINFO, Kind::FIFO, CPU_NOTHING},
    {&CPUINFO, Kind::FIFO_WITH_WRITER, CPU_NOTHING},
    {&CPUINFO, Kind::CHARACTER_DEVICE, CPU_NOTHING},
    {&CPUINFO, Kind::READ_ERROR, CPU_NOTHING},

    // An empty /etc file is the answer; one that cannot be read is not.
    {&OS_RELEASE, Kind::REGULAR, OS_READ},
    {&OS_RELEASE, Kind::EMPTY, OS_EMPTY},
    {&OS_RELEASE, Kind::MISSING, OS_FALLBACK},
    {&OS_RELEASE, Kind::DANGLING_SYMLINK, OS_FALLBACK},
    {&OS_RELEASE, Kind::DIRECTORY, OS_FALLBACK},
    {&OS_RELEASE, Kind::FIFO, OS_FALLBACK},
    {&OS_RELEASE, Kind::FIFO_WITH_WRITER, OS_FALLBACK},
    {&OS_RELEASE, Kind::CHARACTER_DEVICE, OS_FALLBACK},
    {&OS_RELEASE, Kind::READ_ERROR, OS_FALLBACK},

    // An empty vendor is the firmware's answer; a table that cannot be read
    // is no evidence either way.
    {&DMI, Kind::REGULAR, DMI_VALVE},
    {&DMI, Kind::EMPTY, DMI_OTHER},
    {&DMI, Kind::MISSING, DMI_UNREADABLE},
    {&DMI, Kind::DANGLING_SYMLINK, DMI_UNREADABLE},
    {&DMI, Kind::DIRECTORY, DMI_UNREADABLE},
    {&DMI, Kind::FIFO, DMI_UNREADABLE},
    {&DMI, Kind::FIFO_WITH_WRITER, DMI_UNREADABLE},
    {&DMI, Kind::CHARACTER_DEVICE, DMI_UNREADABLE},
    {&DMI, Kind::READ_ERROR, DMI_UNREADABLE},

    {&INPUT_DEVICES, Kind::REGULAR, INPUT_KEYBOARD},
    {&INPUT_DEVICES, Kind::EMPTY, INPUT_NOTHING},
    {&INPUT_DEVICES, Kind::MISSING, INPUT_NOTHING},
    {&INPUT_DEVICES, Kind::DANGLING_SYMLINK, INPUT_NOTHING},
    {&INPUT_DEVICES, Kind::DIRECTORY, INPUT_NOTHING},
    {&INPUT_DEVICES, Kind::FIFO, INPUT_NOTHING},
    {&INPUT_DEVICES, Kind::FIFO_WITH_WRITER, INPUT_NOTHING},
    {&INPUT_DEVICES, Kind::CHARACTER_DEVICE, INPUT_NOTHING},
    {&INPUT_DEVICES, Kind::READ_ERROR, INPUT_NOTHING},

    {&BATTERY, Kind::REGULAR, BATTERY_BAT0},
    {&BATTERY, Kind::EMPTY, BATTERY_BAT1},
    {&BATTERY, Kind::MISSING, BATTERY_BAT1},
    {&BATTERY, Kind::DANGLING_SYMLINK, BATTERY_BAT1},
    {&BATTERY, Kind::DIRECTORY, BATTERY_BAT1},
    {&BATTERY, Kind::FIFO, BATTERY_BAT1},
    {&BATTERY, Kind::FIFO_WITH_WRITER, BATTERY_BAT1},
    {&BATTERY, Kind::CHARACTER_DEVICE, BATTERY_BAT1},
    {&BATTERY, Kind::READ_ERROR, BATTERY_BAT1},

    {&DRM, Kind::REGULAR, DRM_SHOWN},
    {&DRM, Kind::EMPTY, DRM_NONE},
    {&DRM, Kind::MISSING, DRM_NONE},
    {&DRM, Kind::DANGLING_SYMLINK, DRM_NONE},
    {&DRM, Kind::DIRECTORY, DRM_NONE},
    {&DRM, Kind::FIFO, DRM_NONE},
    {&DRM, Kind::FIFO_WITH_WRITER, DRM_NONE},
    {&DRM, Kind::CHARACTER_DEVICE, DRM_NONE},
    {&DRM, Kind::READ_ERROR, DRM_NONE},
};

// Makes `path` under `tmp` of the case's kind. A FIFO's writer end, when
// there is one, is returned for the test to close.
int make_file(const TempDir& tmp, const Reader& reader, Kind kind) {
    const std::string& path = reader.path;
    // A missing file has no directory either, unless other files made one.
    if (kind != Kind::MISSING) tmp.make_dir(path.substr(0, path.rfind('/')));
    int writer = -1;
    switch (kind) {
        case Kind::REGULAR:
            tmp.write(path, reader.content);
            break;
        case Kind::EMPTY:
            tmp.write(path, "");
            break;
        case Kind::MISSING:
            break;
        case Kind::DANGLING_SYMLINK:
            tmp.symlink("nowhere/at/all", path);
            break;
        case Kind::DIRECTORY:
            tmp.make_dir(path);
            break;
        case Kind::FIFO:
        case Kind::FIFO_WITH_WRITER:
            EXPECT_EQ(::mkfifo((tmp / path).c_str(), 0644), 0);
            if (kind == Kind::FIFO_WITH_WRITER) {
                writer = ::open((tmp / path).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                EXPECT_GE(writer, 0);
                const auto size = static_cast<ssize_t>(reader.content.size());
                EXPECT_EQ(::write(writer, reader.content.data(), reader.content.size()), size);
            }
            break;
        case Kind::CHARACTER_DEVICE:
            tmp.symlink("/dev/urandom", path);
            break;
        case Kind::READ_ERROR:
            tmp.symlink("/proc/self/mem", path);
            break;
    }
    return writer;
}

class BadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, AnswersAsTheTableSays) {
    const BadFileCase& c = GetParam();
    TempDir tmp;
    for (const auto& [path, content] : c.reader->others) tmp.write(path, content);
    const int writer = make_file(tmp, *c.reader, c.kind);

    EXPECT_EQ(c.reader->answer(tmp.path()), c.expected);

    if (writer >= 0) {
        // Not one byte was taken from the FIFO.
        std::string left(c.reader->content.size() + 1, '\0');
        EXPECT_EQ(::read(writer, &left[0], left.size()),
                  static_cast<ssize_t>(c.reader->content.size()));
        ::close(writer);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, BadFile, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<BadFileCase>& info) {
                             return std::string(info.param.reader->name) + "_" +
                                    name_of(info.param.kind);
                         });

}  // namespace
