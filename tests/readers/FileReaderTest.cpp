// The whole-file reader under every system-file parser: complete reads of
// files whose size the kernel does not report, and a reused buffer that
// never shows bytes of an earlier, longer file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "system/FileReader.h"
#include "TempDir.h"

using CorvaneLib::FileReader;
using CorvaneLib::ReadOnce;

namespace {

std::string read_with_stream(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FileReader, ReadsProcFileLargerThanItsFirstBufferCompletely) {
    // /proc reports a size of 0 for a process's environ, whose bytes are the
    // environment it was started with: known here, and fixed while it runs.
    // Several variables, as one string may hold at most 128 KiB.
    std::vector<std::string> variables;
    std::string expected;
    for (char name = 'A'; name <= 'D'; ++name) {
        variables.push_back(std::string(1, name) + "=" + std::string(100 * 1024, name));
        expected += variables.back() + '\0';
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    char sleep_name[] = "sleep", seconds[] = "30";
    char* argv[] = {sleep_name, seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environment.data()), 0);

    // The spawn returns before the kernel has set the new program's
    // environment up: wait until it shows.
    const std::string path = "/proc/" + std::to_string(child) + "/environ";
    for (int i = 0; i < 500 && read_with_stream(path).empty(); ++i) ::usleep(10000);
    FileReader reader;
    const bool read = reader.read(path);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(reader.text().size(), expected.size());
    EXPECT_TRUE(reader.text() == expected);
}

TEST(FileReader, ReusedBufferShowsOnlyTheLatestFile) {
    TempDir root;
    const std::string big = root.write("big", std::string(200 * 1024, 'x') + "\n");
    const std::string small = root.write("small", "42\n");
    const std::string empty = root.write("empty", "");

    FileReader reader;
    ASSERT_TRUE(reader.read(big));
    EXPECT_EQ(reader.text().size(), 200u * 1024 + 1);
    ASSERT_TRUE(reader.read(small));
    EXPECT_EQ(reader.text(), "42\n");
    ASSERT_TRUE(reader.read(empty));
    EXPECT_EQ(reader.text(), "");
    EXPECT_FALSE(reader.read(root / "missing"));
    EXPECT_EQ(reader.text(), "");

    reader.trim();  // gives back the large buffer; later reads still work
    ASSERT_TRUE(reader.read(small));
    EXPECT_EQ(reader.text(), "42\n");
}

// A first line is read a page at a time: a line of many pages, within a
// limit that has room for it, still comes whole.
TEST(FileReader, FirstLineOnlyStillHoldsTheWholeFirstLine) {
    TempDir root;
    const std::string line(100 * 1024, '7');
    const std::string path = root.write("capacity", line + "\nsecond\n");

    FileReader reader;
    ASSERT_TRUE(reader.read(path, true, 1 << 20));
    ASSERT_GE(reader.text().size(), line.size() + 1);
    EXPECT_EQ(reader.text().substr(0, line.size() + 1), line + "\n");
}

// Files that are no regular file, or whose read fails, cannot be read, in
// both modes and whatever they would hand over: a FIFO with a writer holds a
// whole line, /dev/urandom a line break within its first bytes, and
// /proc/self/mem (a regular file) fails its first read with EIO.
struct Unreadable {
    const char* name;
    std::string (*make)(const TempDir& root, int& writer);
};

const Unreadable UNREADABLE[] = {
    {"Missing", [](const TempDir& root, int&) { return root / "missing"; }},
    {"Directory", [](const TempDir& root, int&) { return root.make_dir("directory"); }},
    {"FifoWithoutWriter",
     [](const TempDir& root, int&) {
         const std::string path = root / "fifo";
         EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
         return path;
     }},
    {"FifoWithAWriterAndALine",
     [](const TempDir& root, int& writer) {
         const std::string path = root / "fifo";
         EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
         writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
         EXPECT_EQ(::write(writer, "Valve\n", 6), 6);
         return path;
     }},
    {"CharacterDeviceWithLines",
     [](const TempDir& root, int&) {
         root.symlink("/dev/urandom", "device");
         return root / "device";
     }},
    {"ReadError",
     [](const TempDir& root, int&) {
         root.symlink("/proc/self/mem", "mem");
         return root / "mem";
     }},
};

// On its own and through one reading of the machine (ReadOnce) alike.
TEST(FileReader, WhatCannotBeReadIsNeverReadNorEmptyText) {
    for (const Unreadable& c : UNREADABLE) {
        for (const int way : {0, 1, 2}) {
            const bool first_line_only = way == 1;
            std::unique_ptr<ReadOnce> once;
            if (way == 2) once = std::make_unique<ReadOnce>();
            TempDir root;
            int writer = -1;
            const std::string path = c.make(root, writer);
            FileReader reader;
            ASSERT_TRUE(reader.read(root.write("good", "42\n")));
            EXPECT_FALSE(reader.read(path, first_line_only))
                << c.name << (first_line_only ? ", first line" : ", whole file")
                << (once ? ", once" : "");
            EXPECT_TRUE(reader.text().empty())
                << c.name << ": " << reader.text().size() << " bytes";
            if (writer >= 0) {
                // The FIFO still holds every byte: nothing was taken from it.
                char line[16];
                EXPECT_EQ(::read(writer, line, sizeof line), 6) << c.name;
                ::close(writer);
            }
        }
    }
}

}  // namespace

namespace {

using CorvaneLib::DirectoryListing;

// The listing under the readers of directories (power supplies, display
// connectors): what is there decides its state; entries come without "."
// and ".."; members are read relative to the directory, through links. The
// same through one reading of the machine (ReadOnce), listed a second time.
TEST(DirectoryListing, StateEntriesAndMembersUnderARoot) {
    TempDir root;
    root.write("sys/class/power_supply/BAT0/capacity", "87\n");
    root.write("sys/class/power_supply/AC/online", "1\n");
    root.symlink("../../devices/hidpp", "sys/class/power_supply/hidpp");  // dangling
    root.write("sys/class/a-file", "x\n");
    root.make_dir("sys/class/empty");

    for (const bool through_once : {false, true}) {
        std::unique_ptr<ReadOnce> once;
        if (through_once) once = std::make_unique<ReadOnce>();
        for (int round = 0; round < (through_once ? 2 : 1); ++round) {
            SCOPED_TRACE(through_once ? (round == 0 ? "once, first" : "once, again")
                                      : "on its own");
            FileReader file;
            {
                DirectoryListing listing(file, root.path(), "/sys/class/power_supply");
                ASSERT_EQ(listing.state(), DirectoryListing::State::LISTED);
                std::set<std::string> names;
                while (const char* name = listing.next()) names.insert(name);
                EXPECT_EQ(names, (std::set<std::string>{"AC", "BAT0", "hidpp"}));
                EXPECT_FALSE(listing.cut_short());
                EXPECT_EQ(listing.next(), nullptr);  // the end stays the end

                ASSERT_TRUE(listing.read("BAT0/capacity", true));
                EXPECT_EQ(file.text(), "87\n");
                EXPECT_FALSE(listing.read("BAT0/status", true));
                EXPECT_EQ(file.text(), "");
                EXPECT_TRUE(listing.exists("BAT0"));
                EXPECT_FALSE(listing.exists("hidpp"));  // a dangling link is nothing
                EXPECT_FALSE(listing.exists("BAT1"));
            }
            {
                DirectoryListing empty(file, root.path(), "/sys/class/empty");
                EXPECT_EQ(empty.state(), DirectoryListing::State::LISTED);
                EXPECT_EQ(empty.next(), nullptr);
                EXPECT_FALSE(empty.cut_short());
            }
            for (const char* name : {"/sys/class/missing", "/sys/class/a-file"}) {
                DirectoryListing listing(file, root.path(), name);
                EXPECT_EQ(listing.state(), DirectoryListing::State::MISSING) << name;
                EXPECT_EQ(listing.next(), nullptr) << name;
                EXPECT_FALSE(listing.read("anything", false)) << name;
                EXPECT_FALSE(listing.exists("anything")) << name;
                std::vector<std::string> names;
                EXPECT_EQ(DirectoryListing::names_in(root.path() + name, names),
                          name == std::string("/sys/class/a-file")
                              ? CorvaneLib::FileState::NOT_REGULAR
                              : CorvaneLib::FileState::ABSENT)
                    << name;
            }
        }
    }
}

// One reading of the machine is one moment of it: a file or directory
// changed while it lasts is answered as first read (and opened no more),
// as it is now once it has ended.
TEST(ReadOnce, AnswersAsFirstReadWhileItLasts) {
    TempDir root;
    const std::string status = root.write("sys/class/drm/card1-DP-1/status", "connected\n");
    const std::string devices =
        root.write("proc/bus/input/devices", "I: Bus=0003\n\nI: Bus=0005\n");
    FileReader file;
    {
        ReadOnce once;
        ASSERT_TRUE(file.read(devices));
        {
            DirectoryListing listing(file, root.path(), "/sys/class/drm");
            ASSERT_TRUE(listing.read("card1-DP-1/status", true));
            EXPECT_EQ(file.text(), "connected\n");
        }
        root.write("sys/class/drm/card1-DP-1/status", "disconnected\n");
        root.write("sys/class/drm/card1-HDMI-A-1/status", "connected\n");
        root.write("proc/bus/input/devices", "");
        ASSERT_TRUE(file.read(status, true));
        EXPECT_EQ(file.text(), "connected\n");
        ASSERT_TRUE(file.read(devices, true));  // its first line, as a read of those bytes
        EXPECT_EQ(file.text().substr(0, file.text().find('\n')), "I: Bus=0003");
        std::vector<std::string> names;
        ASSERT_EQ(DirectoryListing::names_in(root.path() + "/sys/class/drm", names),
                  CorvaneLib::FileState::READ);
        EXPECT_EQ(names, std::vector<std::string>{"card1-DP-1"});
    }
    ASSERT_TRUE(file.read(status, true));
    EXPECT_EQ(file.text(), "disconnected\n");
    std::vector<std::string> names;
    DirectoryListing::names_in(root.path() + "/sys/class/drm", names);
    EXPECT_EQ(names.size(), 2u);
}

}  // namespace
