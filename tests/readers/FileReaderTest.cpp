// The whole-file reader under every system-file parser: complete reads of
// files whose size the kernel does not report, and a reused buffer that
// never shows bytes of an earlier, longer file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Platform/FileReader.h"
#include "TempDir.h"

using CorvaneLib::FileReader;

namespace {

std::string read_with_stream(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FileReader, ReadsProcFileLargerThanItsFirstBufferCompletely) {
    // /proc reports a size of 0; /proc/kallsyms holds megabytes and does not
    // change between two reads.
    const std::string path = "/proc/kallsyms";
    const std::string expected = read_with_stream(path);
    if (expected.size() < 64 * 1024) GTEST_SKIP() << path << " is too small or unreadable here";

    FileReader reader;
    ASSERT_TRUE(reader.read(path));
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

TEST(FileReader, FirstLineOnlyStillHoldsTheWholeFirstLine) {
    TempDir root;
    const std::string line(100 * 1024, '7');
    const std::string path = root.write("capacity", line + "\nsecond\n");

    FileReader reader;
    ASSERT_TRUE(reader.read(path, true));
    ASSERT_GE(reader.text().size(), line.size() + 1);
    EXPECT_EQ(reader.text().substr(0, line.size() + 1), line + "\n");
}

}  // namespace
