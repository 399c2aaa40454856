// Files larger than anything the system writes there: a sparse file of
// gigabytes (or a tebibyte) costs no more than its limit's bytes, a first
// line is read as a first line, and a file too large leaves only its own
// field out. The files are sparse: they take no disk, and a reader that
// asked for all their bytes would take seconds and gigabytes (or throw
// std::bad_alloc) where these take milliseconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Handhelds.h"
#include "cpu/CpuInfoReader.h"
#include "firmware/DmiReader.h"
#include "system/FileReader.h"
#include "input/InputDevicesReader.h"
#include "display/PanelReader.h"
#include "TempDir.h"

using namespace CorvaneLib;

namespace {

const std::uint64_t GIB = 1ull << 30;
const std::uint64_t TIB = 1ull << 40;

// `head`, then zeros up to `size` bytes that take no room on the disk.
std::string sparse(const TempDir& root, const std::string& relative, const std::string& head,
                   std::uint64_t size) {
    const std::string path = root.write(relative, head);
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
    return path;
}

struct LimitCase {
    const char* name;
    std::string head;    // the file's first bytes
    std::uint64_t size;  // its size: zeros after the head, or the head's size when 0
    bool first_line_only;
    std::size_t largest;  // 0: the usual limit
    bool read;
};

const std::size_t PAGE = FileReader::FIRST_LINE_LIMIT;
const std::size_t FEW_MIB = FileReader::WHOLE_FILE_LIMIT;
const std::size_t EDID = 256 * 128;

const LimitCase LIMITS[] = {
    // Whole files: /proc's and /etc's few MiB, or a caller's own limit.
    {"WholeFileOfATebibyte", "processor\t: 0\n", TIB, false, 0, false},
    {"WholeFileAtTheLimit", "x", FEW_MIB, false, 0, true},
    {"WholeFileOneByteOver", "x", FEW_MIB + 1, false, 0, false},
    {"EdidOfATebibyte", std::string(128, '\xff'), TIB, false, EDID, false},
    {"EdidOf256Blocks", std::string(128, '\xff'), EDID, false, EDID, true},
    // First lines: a sysfs attribute's page, its first line break ends the read.
    {"FirstLineThenGibibytes", "1280x800\n", 4 * GIB, true, 0, true},
    {"FirstLineThatNeverEnds", "", 4 * GIB, true, 0, false},
    {"FirstLineFillingThePage", std::string(PAGE - 1, '7') + "\n", 4 * GIB, true, 0, true},
    {"FirstLineOneByteOverThePage", std::string(PAGE, '7') + "\n", 0, true, 0, false},
    {"WholePageWithoutLineBreak", std::string(PAGE, '7'), 0, true, 0, true},
};

// On its own, and through one reading of the machine (ReadOnce), whose
// first read of a file takes the most any reader may and answers each
// later read as that read would have been answered: read twice there.
TEST(FileReader, EveryReadStopsAtItsLimit) {
    for (const LimitCase& c : LIMITS) {
        for (const bool through_once : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (through_once ? ", once" : ""));
            TempDir root;
            const std::string path =
                sparse(root, "file", c.head, c.size == 0 ? c.head.size() : c.size);
            std::unique_ptr<ReadOnce> once;
            if (through_once) once = std::make_unique<ReadOnce>();
            for (int round = 0; round < (through_once ? 2 : 1); ++round) {
                FileReader reader;
                ASSERT_EQ(reader.read(path, c.first_line_only, c.largest), c.read);
                if (!c.read) {
                    EXPECT_EQ(reader.text(), "");
                    continue;
                }
                const std::size_t limit = c.largest != 0      ? c.largest
                                          : c.first_line_only ? PAGE
                                                              : FEW_MIB;
                EXPECT_LE(reader.text().size(), limit);
                EXPECT_EQ(reader.text().substr(0, c.head.size()), c.head);
            }
        }
    }
}

TEST(FileReader, ReadAtMostSaysTooLarge) {
    TempDir root;
    const std::string path = sparse(root, "edid", std::string(128, '\xff'), TIB);
    FileReader reader;
    EXPECT_EQ(reader.read_at_most(path, EDID), FileState::TOO_LARGE);
    EXPECT_EQ(reader.text(), "");
}

// A file of size 0 that keeps giving bytes, as a FUSE file can: the
// process's page map has eight bytes for every page of its address space
// (hundreds of GiB), and reports a size of 0.
TEST(FileReader, FileThatNeverEndsStopsAtTheLimit) {
    const std::string path = "/proc/self/pagemap";
    if (::access(path.c_str(), R_OK) != 0) GTEST_SKIP() << path << " cannot be read here";
    FileReader reader;
    EXPECT_FALSE(reader.read(path));
    EXPECT_FALSE(reader.read(path, true));
    // Without a limit of its own, the machine report's read stops at the one it gives.
    EXPECT_NE(reader.read_at_most(path, 64 * 1024), FileState::READ);
}

// The readers through the root seam: the oversized file's field is not
// available, every other field of the record is there.
TEST(OversizedFiles, OnlyTheirOwnFieldIsLeftOut) {
    TempDir root;
    const std::string drm = "sys/class/drm/card0-eDP-1/";
    root.write(drm + "status", "connected\n");
    sparse(root, drm + "modes", "", 4 * GIB);
    sparse(root, drm + "edid", handhelds::edid({1280, 800, 60, 160, 100}), 4 * GIB);
    const PanelFacts panel = PanelReader::read(root.path());
    EXPECT_TRUE(panel.present);
    EXPECT_EQ(panel.connector, "card0-eDP-1");
    EXPECT_EQ(panel.width, 0);
    EXPECT_EQ(panel.edid.width, 0);

    // A modes file whose first line is there keeps it, gigabytes after it or not.
    sparse(root, drm + "modes", "1280x800\n", 4 * GIB);
    EXPECT_EQ(PanelReader::read(root.path()).width, 1280);

    const std::string dmi = "sys/class/dmi/id/";
    root.write(dmi + "sys_vendor", "Valve\n");
    sparse(root, dmi + "product_name", "", 2 * GIB);
    root.write(dmi + "board_name", "Jupiter\n");
    const FirmwareStrings firmware = DmiReader::read_strings(root.path());
    EXPECT_EQ(firmware.sys_vendor, "Valve");
    EXPECT_EQ(firmware.product_name, "");
    EXPECT_EQ(firmware.board_name, "Jupiter");

    sparse(root, "proc/cpuinfo", "processor\t: 0\nmodel name\t: Big\n", 2 * GIB);
    EXPECT_EQ(CpuInfoReader::read(root.path())->model_name, "");
    sparse(root, "proc/bus/input/devices", "I: Bus=0003 Vendor=046d Product=c31c\n", 2 * GIB);
    EXPECT_FALSE(InputDevicesReader::read(root.path()).keyboard);
}

}  // namespace
