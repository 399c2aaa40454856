// The machine report's files through the root-directory seam: what is read,
// how each path's state is told, and the report's 1 MiB limit on a made-up
// machine given to the library as the replay root.
#include <CorvaneLib/CorvaneLib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Console.h"
#include "platform/PlatformChoice.h"
#include "report/MachineFiles.h"
#include "report/MachineReport.h"
#include "TempDir.h"

using CorvaneLib::Console;
using CorvaneLib::EConsoleStream;
using CorvaneLib::FileState;
using CorvaneLib::MachineFiles;
using CorvaneLib::ReportedDirectory;
using CorvaneLib::ReportedFile;
using Json = nlohmann::json;

namespace {

// An unlisted path fails the test here and then yields a stand-by entry, so the checks after it
// can go on. That entry is static because a reference to it is returned. It is ABSENT with no
// bytes, so a check for ABSENT would pass on it, and the EXPECT_NE is what catches the unlisted
// path.
const ReportedFile& file_of(const MachineFiles& files, const std::string& path) {
    static const ReportedFile missing{"<not listed>", FileState::ABSENT, ""};
    const ReportedFile* file = files.find(path);
    EXPECT_NE(file, nullptr) << path;
    return file != nullptr ? *file : missing;
}

// Keeps the order of the list, which is part of what the test compares.
std::vector<std::string> paths_of(const MachineFiles& files) {
    std::vector<std::string> paths;
    for (const ReportedFile& file : files.files) paths.push_back(file.path);
    return paths;
}

TEST(ReportFiles, ReadsWhatTheQueriesReadAndTellsEachState) {
    TempDir root;
    root.write("proc/cpuinfo", "processor\t: 0\n");
    // A processor's core list (an older kernel's name only), and an entry of
    // no processor, listed alone.
    root.write("sys/devices/system/cpu/cpu0/topology/thread_siblings_list", "0-1\n");
    root.write("sys/devices/system/cpu/cpufreq/boost", "1\n");
    ASSERT_EQ(::mkfifo((root.make_dir("etc") + "/os-release").c_str(), 0644), 0);
    root.make_dir("usr/lib/os-release");  // a directory where a file belongs
    root.write("sys/class/power_supply/BAT0/status", "Charging\n");
    root.write("sys/class/power_supply/BAT0/capacity", "80\n");
    root.write("sys/class/power_supply/hid-aa:bb:cc:dd:ee:ff-battery/capacity", "35\n");
    root.write("sys/class/power_supply/hid-FXB996050187C-battery/scope", "Device\n");
    root.write("sys/class/drm/card0-eDP-1/status", "connected\n");
    root.write("sys/class/drm/card0-DP-1/status", "connected\n");
    root.write("sys/class/drm/card0-DP-1/enabled", "enabled\n");
    root.write("sys/class/drm/version", "drm 1.1.0\n");
    root.write("proc/bus/input/devices", "I: Bus=0005\nU: Uniq=aa:bb:cc:dd:ee:ff\n");
    root.write("sys/class/dmi/id/sys_vendor", std::string(2000, 'V'));
    root.write("sys/class/dmi/id/product_uuid", "never read\n");

    const MachineFiles files = MachineFiles::collect(root.path(), 1000);

    const std::string pad = "/sys/class/power_supply/hid-XX:XX:XX:XX:00:01-battery";
    std::vector<std::string> expected = {"/proc/cpuinfo",
                                         "/sys/devices/system/cpu/cpu0/topology/core_cpus_list",
                                         "/sys/devices/system/cpu/cpu0/topology/thread_siblings_list",
                                         "/run/host/os-release",
                                         "/etc/os-release", "/usr/lib/os-release",
                                         "/run/host/container-manager"};
    // A device's own battery by a stand-in, in the order of the names shown.
    const std::string mouse = "/sys/class/power_supply/device-battery-1";
    for (const std::string& entry : {std::string("/sys/class/power_supply/BAT0"), mouse, pad}) {
        for (const char* member : {"type", "scope", "online", "present", "status", "capacity"}) {
            expected.push_back(entry + "/" + member);
        }
    }
    // External connectors' files, as the display reader reads them, and a
    // built-in panel's, as the hardware record does.
    expected.push_back("/sys/class/drm/card0-DP-1/status");
    expected.push_back("/sys/class/drm/card0-DP-1/enabled");
    expected.push_back("/sys/class/drm/card0-eDP-1/status");
    expected.push_back("/sys/class/drm/card0-eDP-1/modes");
    expected.push_back("/sys/class/drm/card0-eDP-1/edid");
    expected.push_back("/proc/bus/input/devices");
    // The firmware's names, and no serial number.
    expected.push_back("/sys/class/dmi/id/sys_vendor");
    expected.push_back("/sys/class/dmi/id/product_name");
    expected.push_back("/sys/class/dmi/id/board_vendor");
    expected.push_back("/sys/class/dmi/id/board_name");
    expected.push_back("/sys/class/dmi/id/product_version");
    expected.push_back("/sys/class/dmi/id/bios_date");
    EXPECT_EQ(paths_of(files), expected);

    EXPECT_EQ(file_of(files, "/proc/cpuinfo").state, FileState::READ);
    EXPECT_EQ(file_of(files, "/proc/cpuinfo").bytes, "processor\t: 0\n");
    EXPECT_EQ(file_of(files, "/etc/os-release").state, FileState::NOT_REGULAR);
    EXPECT_EQ(file_of(files, "/usr/lib/os-release").state, FileState::NOT_REGULAR);
    EXPECT_EQ(file_of(files, "/run/host/os-release").state, FileState::ABSENT);
    EXPECT_EQ(file_of(files, "/sys/class/power_supply/BAT0/type").state, FileState::ABSENT);
    EXPECT_EQ(file_of(files, pad + "/capacity").bytes, "35\n");
    EXPECT_EQ(file_of(files, mouse + "/scope").bytes, "Device\n");
    // The pad's address stands in alike in its battery's name and its Uniq.
    EXPECT_EQ(file_of(files, "/proc/bus/input/devices").bytes,
              "I: Bus=0005\nU: Uniq=XX:XX:XX:XX:00:01\n");
    EXPECT_EQ(file_of(files, "/sys/class/dmi/id/sys_vendor").state, FileState::TOO_LARGE);
    EXPECT_EQ(file_of(files, "/sys/class/dmi/id/sys_vendor").bytes, "");

    EXPECT_EQ(file_of(files, "/sys/devices/system/cpu/cpu0/topology/core_cpus_list").state,
              FileState::ABSENT);
    EXPECT_EQ(file_of(files, "/sys/devices/system/cpu/cpu0/topology/thread_siblings_list").bytes,
              "0-1\n");

    ASSERT_EQ(files.directories.size(), 3u);
    EXPECT_EQ(files.directories[0].path, "/sys/devices/system/cpu");
    EXPECT_EQ(files.directories[0].names, (std::vector<std::string>{"cpu0", "cpufreq"}));
    const ReportedDirectory& power = files.directories[1];
    EXPECT_EQ(power.path, "/sys/class/power_supply");
    EXPECT_EQ(power.names, (std::vector<std::string>{"BAT0", "device-battery-1",
                                                     "hid-XX:XX:XX:XX:00:01-battery"}));
    EXPECT_EQ(files.directories[2].names,
              (std::vector<std::string>{"card0-DP-1", "card0-eDP-1", "version"}));
}

TEST(ReportFiles, MissingAndUnlistableDirectoriesAreStates) {
    TempDir root;
    root.write("sys/class/drm", "a file where a directory belongs\n");
    const MachineFiles files = MachineFiles::collect(root.path(), 1000);
    ASSERT_EQ(files.directories.size(), 3u);
    EXPECT_EQ(files.directories[0].state, FileState::ABSENT);  // the processors'
    EXPECT_EQ(files.directories[1].state, FileState::ABSENT);
    EXPECT_EQ(files.directories[2].state, FileState::NOT_REGULAR);
    EXPECT_STREQ(CorvaneLib::state_name(FileState::NOT_REGULAR, true), "not a directory");
    EXPECT_STREQ(CorvaneLib::state_name(FileState::NOT_REGULAR, false), "not a regular file");
}

// The state a file of mode 000 gets from a reader without the right to open
// it. Root may open it, so as root the read is made in a child that has
// dropped to the user "nobody" first.
FileState state_without_rights(const std::string& path) {
    if (::geteuid() != 0) {
        std::string bytes;
        return MachineFiles::read_file(path, 100, bytes);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        std::string bytes;
        ::_exit(static_cast<int>(MachineFiles::read_file(path, 100, bytes)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 100) << "could not drop to the user nobody";
    return static_cast<FileState>(WEXITSTATUS(status));
}

TEST(ReportFiles, AFileThatCannotBeOpenedOrReadIsUnreadable) {
    TempDir root;
    const std::string path = root.write("proc/cpuinfo", "x\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    for (const std::string& dir : {root.path(), root.path() + "/proc"}) {
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    }
    EXPECT_EQ(state_without_rights(path), FileState::UNREADABLE);

    // Opens, then its first read fails with EIO, for root too.
    root.symlink("/proc/self/mem", "mem");
    std::string bytes;
    EXPECT_EQ(MachineFiles::read_file(root.path() + "/mem", 100, bytes), FileState::UNREADABLE);
    EXPECT_EQ(bytes, "");
}

// The texts of a thread with a capture are its own: another thread's texts,
// at the same time, go to the host's sink as always.
std::vector<std::string> sink_texts;
// Copies by the given size, as the text may not be used after the call. The vector has no lock:
// the test joins its second thread before it sends anything more to the sink.
void keep_in_sink(void*, EConsoleStream, const char* text, std::size_t size) {
    sink_texts.emplace_back(text, size);
}

TEST(ConsoleCapture, TakesOnlyItsOwnThreadsTexts) {
    CorvaneLib::set_console_sink(keep_in_sink, nullptr);
    std::vector<Console::Capture::Text> captured;
    {
        Console::Capture capture;
        Console::out("mine\n");
        // Runs while this thread's capture is active, and its text must still reach the sink. The
        // join puts it there before anything later and leaves the order of sink_texts fixed.
        std::thread other([] { Console::err("other thread\n"); });
        other.join();
        {
            // The newest capture on a thread takes the texts, and the outer one takes over again
            // when this scope ends. So "inner" appears neither in the outer capture nor in the
            // sink.
            Console::Capture inner;
            Console::out("inner\n");
            EXPECT_EQ(inner.texts().size(), 1u);
        }
        Console::err("mine too\n");
        // Copied out because the capture ends with this scope, while the checks come after it.
        captured = capture.texts();
    }
    Console::out("after\n");
    // Takes the sink away again, so later tests don't write into sink_texts.
    CorvaneLib::set_console_sink(nullptr, nullptr);

    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].text, "mine\n");
    EXPECT_EQ(captured[0].stream, EConsoleStream::OUT);
    EXPECT_EQ(captured[1].text, "mine too\n");
    EXPECT_EQ(captured[1].stream, EConsoleStream::ERR);
    EXPECT_EQ(sink_texts, (std::vector<std::string>{"other thread\n", "after\n"}));
}

// A processor block, as the kernel writes one per logical processor.
std::string cpuinfo_block(int n, const std::string& flags) {
    // The blank line at the end separates one block from the next. All blocks name physical id 0,
    // so together they describe one processor with several logical ones.
    return "processor\t: " + std::to_string(n) +
           "\nvendor_id\t: GenuineIntel\nmodel name\t: Made-up CPU\nphysical id\t: 0\n"
           "cpu cores\t: 4\nflags\t\t: " +
           flags + "\n\n";
}

std::string report_on(const TempDir& root) {
    CorvaneLib::replay_machine(root.path(), "6.1.0-test");
    if (!CorvaneLib::CV_Init()) return "";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string report = CorvaneLib::get_machine_report().c_str();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    return report;
}

// Two files that fit alone but not together: the smaller keeps its bytes,
// the larger is "too large", and the report stays within 1 MiB.
TEST(ReportLimit, KeepsTheSmallerFilesWhenNotAllFit) {
    TempDir root;
    std::string cpuinfo;
    // At least 700 KiB here and 500 KiB for the devices below: each is under 1024 KiB, but their
    // sum of 1200 KiB is over it.
    for (int n = 0; cpuinfo.size() < 700 * 1024; ++n) cpuinfo += cpuinfo_block(n, "fpu sse2");
    root.write("proc/cpuinfo", cpuinfo);
    std::string devices;
    while (devices.size() < 500 * 1024) devices += "I: Bus=0019 Vendor=0000 Product=0001\n\n";
    root.write("proc/bus/input/devices", devices);
    root.write("etc/os-release", "NAME=\"Made-up OS\"\nVERSION=\"3\"\n");

    const std::string text = report_on(root);
    EXPECT_LE(text.size(), CorvaneLib::MachineReport::MOST_BYTES);
    // The false turns exceptions off, so a broken report gives a discarded value for the next line
    // to find instead of ending the test with an exception.
    const Json report = Json::parse(text, nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["system"]["kernel"], "6.1.0-test");
    EXPECT_EQ(report["files"]["/proc/cpuinfo"]["state"], "too large");
    EXPECT_EQ(report["files"]["/proc/bus/input/devices"]["content"], devices);
    EXPECT_EQ(report["files"]["/etc/os-release"]["content"],
              "NAME=\"Made-up OS\"\nVERSION=\"3\"\n");
    // The content of cpuinfo was left out of the report, but the answers still come from the whole
    // file.
    EXPECT_EQ(report["answers"]["cpu"]["model_name"], "Made-up CPU");
    EXPECT_EQ(report["answers"]["os"]["version"], 3);
    // The key is there only when answers were cut; leaving out a file's content does not set it.
    EXPECT_FALSE(report.contains("shortened"));
}

// A processor with more flag words than the report can hold: the answers are
// shortened, and the report says so, still within 1 MiB.
TEST(ReportLimit, ShortensAnswersThatAloneWouldNotFit) {
    TempDir root;
    std::string flags;
    // Over 1500 KiB of flag words, numbered so that no two are alike. The flags alone exceed 1
    // MiB, so leaving out the file's content can't be enough to make the report fit.
    for (int n = 0; flags.size() < 1500 * 1024; ++n) flags += "flag" + std::to_string(n) + " ";
    root.write("proc/cpuinfo", cpuinfo_block(0, flags));

    const std::string text = report_on(root);
    EXPECT_LE(text.size(), CorvaneLib::MachineReport::MOST_BYTES);
    const Json report = Json::parse(text, nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["shortened"], true);
    // The list is cut to its first limit of 256 entries rather than dropped, so a reader of the
    // report still sees some flags.
    EXPECT_EQ(report["answers"]["cpu"]["flags"].size(), 256u);
    EXPECT_EQ(report["files"]["/proc/cpuinfo"]["state"], "too large");
}

// Reports made on two threads at once hold the same answers and texts: each
// thread's capture takes its own queries' texts, none of the other's.
TEST(ReportLimit, TwoThreadsAtOnceGiveTheSameReport) {
    TempDir root;
    root.write("proc/cpuinfo", cpuinfo_block(0, "fpu sse2"));
    root.write("etc/os-release", "NAME=SteamOS\nVARIANT_ID=steamdeck\n");
    CorvaneLib::replay_machine(root.path(), "6.1.0-test");
    ASSERT_TRUE(CorvaneLib::CV_Init());
    std::string reports[2];
    std::thread first([&] { reports[0] = CorvaneLib::get_machine_report().c_str(); });
    std::thread second([&] { reports[1] = CorvaneLib::get_machine_report().c_str(); });
    first.join();
    second.join();
    const Json a = Json::parse(reports[0], nullptr, false);
    const Json b = Json::parse(reports[1], nullptr, false);
    ASSERT_FALSE(a.is_discarded() || b.is_discarded());
    EXPECT_EQ(a["answers"], b["answers"]);
    EXPECT_EQ(a["texts"], b["texts"]);
    // The os-release file has no VERSION: its parse errors are among the texts.
    const Json parse_error = {{"stream", "err"}, {"text", "Invalid argument: stoi\n"}};
    EXPECT_NE(std::find(a["texts"].begin(), a["texts"].end(), parse_error), a["texts"].end());
}

}  // namespace
