// The summary and flag look-up of the /proc/cpuinfo reader, which count and
// compare the flag words in the text: they must agree with the record that
// parse() builds, its set of words included, on every text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/CpuInfoReader.h"
#include "TempDir.h"

using CorvaneLib::CpuInfoReader;
using CorvaneLib::FCPUInfo;
using CorvaneLib::FString;

namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string many_words(int count, const std::string& stem) {
    std::string words;
    for (int i = 0; i < count; ++i) words += " " + stem + std::to_string(i);
    return words;
}

// Words that are in no record below, each near to one that is.
const char* const NOT_FLAGS[] = {"", "fp", "fpux", "sse", "flag", "h", "hta", "FPU", " fpu"};

// Checks the summary and the look-up against parse() on `text`.
void expect_agreement(const std::string& text) {
    FCPUInfo record;
    testing::internal::CaptureStderr();
    CpuInfoReader::parse(text, record);
    const std::string record_err = testing::internal::GetCapturedStderr();

    CpuInfoReader::Summary summary;
    testing::internal::CaptureStderr();
    CpuInfoReader::parse_summary(text, summary);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), record_err);
    EXPECT_STREQ(summary.info.vendor_id.c_str(), record.vendor_id.c_str());
    EXPECT_STREQ(summary.info.model_name.c_str(), record.model_name.c_str());
    EXPECT_EQ(summary.info.physical_cores, record.physical_cores);
    EXPECT_EQ(summary.info.logical_cores, record.logical_cores);
    EXPECT_TRUE(summary.info.flags.empty());
    EXPECT_EQ(summary.flag_count, record.flags.size());

    testing::internal::CaptureStderr();
    for (const FString& flag : record.flags) {
        EXPECT_TRUE(CpuInfoReader::parse_has_flag(text, flag.view())) << flag;
    }
    for (const char* word : NOT_FLAGS) {
        EXPECT_EQ(CpuInfoReader::parse_has_flag(text, word), record.flags.count(FString(word)) > 0)
            << '"' << word << '"';
    }
    testing::internal::GetCapturedStderr();
}

struct TextCase {
    const char* name;
    std::string text;
};

const std::string NUL(1, '\0');

const TextCase TEXT_CASES[] = {
    {"Empty", ""},
    {"NoFlagsLine", "model name\t: M\ncpu cores\t: 2\n"},
    {"OneBlock",
     "vendor_id\t: AuthenticAMD\ncpu cores\t: 4\nsiblings\t: 8\nflags\t\t: fpu ht sse2\n"},
    {"RepeatedWordsInALine", "flags\t: fpu fpu ht fpu\ncpu cores\t: 1\n"},
    {"UnionOfDifferingBlocks",
     "flags\t: fpu ht\n\nflags\t: fpu sse2\n\nflags\t: fpu ht\n\nflags\t: avx\ncpu cores\t: 1\n"},
    {"TabsAndCarriageReturns", "flags\t:\tfpu\t\tsse2 \r\ncpu cores\t: 2\r\n"},
    {"EmptyFlagsValue", "flags\t:\ncpu cores\t: 2\n"},
    // A word is what an FString holds: up to a NUL byte. "fpu" and "fpu\0x"
    // are one word, and a word that starts with NUL is the empty word.
    {"NulInsideWords", "flags\t: fpu fpu" + NUL + "x " + NUL + "y sse2\ncpu cores\t: 1\n"},
    {"NulAfterTheKey", "flags" + NUL + "\t: fpu\ncpu cores\t: 1\n"},
    // More words than the table's first size, in lines that differ.
    {"ManyWordsGrowTheTable", "flags\t:" + many_words(900, "a") +
                                  "\n\nflags\t:" + many_words(1200, "a") +
                                  " ht\n"
                                  "cpu cores\t: 2\n"},
    {"BadCoreCount", "flags\t: fpu\ncpu cores\t: many\n"},
    // An Arm kernel's file: the words of the first "Features" line only.
    {"ArmFeaturesOfTheFirstProcessor",
     "processor\t: 0\nFeatures\t: fp asimd fp\nCPU implementer\t: 0x41\nCPU part\t: 0xd0b\n\n"
     "processor\t: 1\nFeatures\t: fp fpu ht\nCPU implementer\t: 0x41\nCPU part\t: 0xd0b\n"},
};

class CpuInfoSummary : public testing::TestWithParam<TextCase> {};

TEST_P(CpuInfoSummary, AgreesWithTheRecord) { expect_agreement(GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, CpuInfoSummary, testing::ValuesIn(TEXT_CASES),
                         [](const testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CpuInfoSummaryFiles, EveryFixtureAndCorpusDumpAgreesWithTheRecord) {
    std::vector<std::string> dirs = {CORVANE_FIXTURES_DIR "/cpuinfo"};
    if (fs::is_directory(CORVANE_CORPUS_DIR "/cpuinfo"))
        dirs.push_back(CORVANE_CORPUS_DIR "/cpuinfo");
    int files = 0;
    for (const std::string& dir : dirs) {
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            SCOPED_TRACE(e.path().string());
            expect_agreement(read_file(e.path()));
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

// The reads under a root say what read() says and find the same file.
TEST(CpuInfoSummaryRead, ReadsTheFileUnderRootAndSaysSo) {
    TempDir tmp;
    tmp.write("proc/cpuinfo",
              "vendor_id\t: AuthenticAMD\nmodel name\t: M\ncpu cores\t: 4\n"
              "siblings\t: 8\nflags\t\t: fpu ht\n");
    CpuInfoReader::Summary summary;
    testing::internal::CaptureStdout();
    CpuInfoReader::read_summary(tmp.path(), summary);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Getting cpu info\n");
    EXPECT_STREQ(summary.info.model_name.c_str(), "M");
    EXPECT_EQ(summary.info.logical_cores, 8);
    EXPECT_EQ(summary.flag_count, 2u);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(CpuInfoReader::read_has_flag(tmp.path(), "ht"));
    EXPECT_FALSE(CpuInfoReader::read_has_flag(tmp.path(), "sse2"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Getting cpu info\nGetting cpu info\n");

    // No file: an empty text, whose missing core count is said as read() says it.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CpuInfoReader::Summary missing;
    CpuInfoReader::read_summary(tmp.path() + "/nowhere", missing);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid argument: stoi\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Getting cpu info\n");
    EXPECT_EQ(missing.flag_count, 0u);
    EXPECT_STREQ(missing.info.model_name.c_str(), "");
}

}  // namespace
