// The rules of the /proc/cpuinfo reader, on small made-up texts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cpu/CpuInfoReader.h"
#include "TempDir.h"

using CorvaneLib::CpuInfoReader;
using CorvaneLib::FCPUInfo;
using CorvaneLib::FString;

namespace {

// Feeds made-up /proc/cpuinfo texts and directory trees to the reader and compares the record that
// comes back with expected values. The table rows and the long texts go through parse(), which
// sees the text alone. The later tests write or copy files below a TempDir and go through read()
// and read_summary(), where topology files can lower the core count of an Arm text. Messages are
// part of the result, so standard output or error is captured around the calls whose text is
// checked. Flag words are compared as sorted vectors, which leaves the order of the record's
// container out of the comparison.
std::vector<std::string> sorted_flags(const FCPUInfo& info) {
    std::vector<std::string> flags;
    // Repeated words are copied as they come and not merged, so a record that held "fpu" twice
    // would fail the comparison instead of passing unnoticed.
    for (const FString& flag : info.flags) flags.push_back(flag.c_str());
    std::sort(flags.begin(), flags.end());
    return flags;
}

// One text and the whole record expected from it. The rows fill the fields by position, and
// neighbours share a type (two strings, then two ints), so a swapped pair still compiles and shows
// only as a failing test.
struct CpuCase {
    const char* name;
    std::string text;
    std::string vendor_id;
    std::string model_name;
    int physical_cores;
    int logical_cores;
    // Only the record's side is sorted by the test, so a row that lists the right words out of
    // order fails.
    std::vector<std::string> flags;  // sorted
    std::string err;                 // expected on standard error
};

// The whole captured text is compared with this, so the message has to come exactly once and with
// its line break. It stands above the table because the rows copy it while the file's globals are
// being initialized, which happens in the order they are written.
const std::string INVALID = "Invalid argument: stoi\n";
// For digits that do not fit an int: 99999999999 gives this message and a count of 0, while
// 2147483647 is still taken without a word.
const std::string OUT_OF_RANGE = "Out of Range error: stoi\n";

// The counts follow from the last "cpu cores" and "siblings" values, the "ht" word and the
// distinct package ids. TwoPackages has the ids 0, 0, 1, 1, so two packages: 2 cores give 4 and 4
// siblings give 8. HtFallbackIsPerPackage has no siblings: 4 cores doubled are 8, times two
// packages 16. TotalsSaturate has 1500000000 twice, which stops at 2147483647 instead of
// overflowing. The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit
// an int.
const CpuCase CPU_CASES[] = {
    {"LastBlockWins",
     "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: First\ncpu cores\t: 2\n"
     "siblings\t: 2\n\n"
     "processor\t: 1\nvendor_id\t: AuthenticAMD\nmodel name\t: Second\ncpu cores\t: 6\n"
     "siblings\t: 12\n\n",
     "AuthenticAMD",
     "Second",
     6,
     12,
     {},
     ""},
    {"FlagsAreTheUnionOfAllBlocks",
     "flags\t\t: fpu ht\n\nflags\t\t: fpu sse2\n\nflags\t\t: fpu ht\n\ncpu cores\t: 1\n",
     "",
     "",
     1,
     2,
     {"fpu", "ht", "sse2"},
     ""},
    {"HtInAnEarlierBlockOnlyStillCounts",
     "flags\t: ht\ncpu cores\t: 3\n\nflags\t: fpu\ncpu cores\t: 3\n",
     "",
     "",
     3,
     6,
     {"fpu", "ht"},
     ""},
    {"FlagWordsSplitAtAnyWhiteSpace",
     "flags\t\t: fpu  vme\tde \vpse\fx\r\ncpu cores: 1\n",
     "",
     "",
     1,
     1,
     {"de", "fpu", "pse", "vme", "x"},
     ""},
    {"TrailingBlanksOfKeysStripped",
     "vendor_id \t \t: V\nmodel name\t\t: M\ncpu cores  \t: 4\nsiblings \t: 8\n",
     "V",
     "M",
     4,
     8,
     {},
     ""},
    {"LeadingBlanksOfValuesStrippedTrailingKept",
     "model name:  \t Name  \t\ncpu cores:\t4 \n",
     "",
     "Name  \t",
     4,
     4,
     {},
     ""},
    {"ValueKeepsFurtherColons", "model name\t: a:b: c\ncpu cores: 1\n", "", "a:b: c", 1, 1, {}, ""},
    {"NothingAfterTheColonIsSkipped",
     "model name\t: Kept\npower management:\nmodel name:\ncpu cores: 2\ncpu cores:\n",
     "",
     "Kept",
     2,
     2,
     {},
     ""},
    {"OnlyBlanksAfterTheColonIsAnEmptyValue",
     "model name\t: Kept\nmodel name: \t\ncpu cores: 1\n",
     "",
     "",
     1,
     1,
     {},
     ""},
    {"LineWithoutColonIsSkipped",
     "model name Foo\nvendor_id\ncpu cores: 1\n",
     "",
     "",
     1,
     1,
     {},
     ""},
    {"KeyWithLeadingBlankNeverMatches",
     " vendor_id: V\n\tmodel name: M\n cpu cores: 4\n flags: ht\n siblings: 8\n",
     "",
     "",
     0,
     0,
     {},
     INVALID},
    {"CarriageReturnKeptInTextButCoresParse",
     "vendor_id\t: GenuineIntel\r\nmodel name\t: Intel(R) Core(TM)\r\ncpu cores\t: 4\r\n"
     "siblings\t: 8\r\n",
     "GenuineIntel\r",
     "Intel(R) Core(TM)\r",
     4,
     8,
     {},
     ""},
    {"CoresNotANumber", "cpu cores\t: four\n", "", "", 0, 0, {}, INVALID},
    {"CoresMissing", "model name\t: M\n", "", "M", 0, 0, {}, INVALID},
    {"EmptyText", "", "", "", 0, 0, {}, INVALID},
    {"CoresTooLarge", "cpu cores\t: 99999999999\n", "", "", 0, 0, {}, OUT_OF_RANGE},
    {"CoresJustInRange", "cpu cores\t: 2147483647\n", "", "", 2147483647, 2147483647, {}, ""},
    {"CoresParseStopsAtNonDigit", "cpu cores\t: 4 cores\n", "", "", 4, 4, {}, ""},
    {"LastLineWithoutLineBreak", "model name\t: M\ncpu cores\t: 4", "", "M", 4, 4, {}, ""},
    // Logical processors: "siblings" when it is a positive number, else x2 with "ht".
    {"SiblingsEqualToCoresDespiteHt",
     "flags\t: fpu ht\ncpu cores\t: 15\nsiblings\t: 15\n",
     "",
     "",
     15,
     15,
     {"fpu", "ht"},
     ""},
    {"SiblingsOnHybridCpu",
     "flags\t: ht\ncpu cores\t: 14\nsiblings\t: 20\n",
     "",
     "",
     14,
     20,
     {"ht"},
     ""},
    {"SiblingsMissingWithHtDoubles", "flags\t: ht\ncpu cores\t: 4\n", "", "", 4, 8, {"ht"}, ""},
    {"SiblingsMissingWithoutHt", "flags\t: fpu\ncpu cores\t: 4\n", "", "", 4, 4, {"fpu"}, ""},
    {"SiblingsZeroFallsBack",
     "flags\t: ht\ncpu cores\t: 2\nsiblings\t: 0\n",
     "",
     "",
     2,
     4,
     {"ht"},
     ""},
    {"SiblingsNotANumberFallsBackSilently",
     "cpu cores\t: 2\nsiblings\t: many\n",
     "",
     "",
     2,
     2,
     {},
     ""},
    {"SiblingsTooLargeFallsBackSilently",
     "flags: ht\ncpu cores\t: 2\nsiblings\t: 99999999999\n",
     "",
     "",
     2,
     4,
     {"ht"},
     ""},
    {"LastSiblingsWins",
     "siblings\t: 8\ncpu cores\t: 4\n\nsiblings\t: 2\ncpu cores\t: 1\n",
     "",
     "",
     1,
     2,
     {},
     ""},
    {"HtWordMustBeWhole", "flags\t: htt fht\ncpu cores\t: 2\n", "", "", 2, 2, {"fht", "htt"}, ""},
    // Packages: both counts times the distinct numeric "physical id" values.
    {"NoPhysicalIdIsOnePackage",
     "processor\t: 0\ncpu cores\t: 4\nsiblings\t: 8\n\nprocessor\t: 1\ncpu cores\t: 4\n"
     "siblings\t: 8\n",
     "",
     "",
     4,
     8,
     {},
     ""},
    {"OnePhysicalIdInEveryBlock",
     "physical id\t: 0\ncpu cores\t: 4\nsiblings\t: 8\n\nphysical id\t: 0\ncpu cores\t: 4\n"
     "siblings\t: 8\n",
     "",
     "",
     4,
     8,
     {},
     ""},
    {"TwoPackages",
     "physical id\t: 0\ncpu cores\t: 2\nsiblings\t: 4\n\nphysical id\t: 0\n\n"
     "physical id\t: 1\n\nphysical id\t: 1\ncpu cores\t: 2\nsiblings\t: 4\n",
     "",
     "",
     4,
     8,
     {},
     ""},
    {"IdsInAnyOrderCountOnce",
     "physical id: 1\nphysical id: 0\nphysical id: 1\nphysical id: 2\nphysical id: 0\n"
     "cpu cores: 3\nsiblings: 3\n",
     "",
     "",
     9,
     9,
     {},
     ""},
    {"IdsCompareAsNumbers",
     "physical id\t: 0\nphysical id\t: 00\nphysical id\t: +0\nphysical id\t:  0 \n"
     "physical id\t: 0\r\nphysical id\t: 7\ncpu cores\t: 1\n",
     "",
     "",
     2,
     2,
     {},
     ""},
    {"NegativeIdIsAPackage",
     "physical id\t: -1\nphysical id\t: 0\ncpu cores\t: 1\n",
     "",
     "",
     2,
     2,
     {},
     ""},
    {"IdsThatAreNotNumbersAreIgnored",
     "physical id\t: zero\nphysical id\t: one\nphysical id\t: 99999999999\n"
     "physical id\t:\nphysical id\t: \ncpu cores\t: 4\nsiblings\t: 8\n",
     "",
     "",
     4,
     8,
     {},
     ""},
    {"NumberAmongOtherIdsIsOnePackage",
     "physical id\t: A\nphysical id\t: 1\nphysical id\t: B\ncpu cores\t: 4\n",
     "",
     "",
     4,
     4,
     {},
     ""},
    {"OtherPLinesAreNoIds",
     "processor\t: 0\npower management: 1\nphysical\t: 2\nphysical ids\t: 3\n"
     " physical id\t: 4\nphysical id\t: 5\ncpu cores\t: 1\n",
     "",
     "",
     1,
     1,
     {},
     ""},
    {"IdKeyPaddedWithSpaces",
     "physical id     : 0\nphysical id     : 1\ncpu cores       : 1\n",
     "",
     "",
     2,
     2,
     {},
     ""},
    {"HtFallbackIsPerPackage",
     "flags\t: ht\nphysical id\t: 0\nphysical id\t: 1\ncpu cores\t: 4\n",
     "",
     "",
     8,
     16,
     {"ht"},
     ""},
    {"PackagesWithoutCoresStillPrintTheError",
     "physical id\t: 0\nphysical id\t: 1\nsiblings\t: 4\n",
     "",
     "",
     0,
     8,
     {},
     INVALID},
    {"TotalsSaturate",
     "physical id\t: 0\nphysical id\t: 1\ncpu cores\t: 1500000000\nsiblings\t: 1000000000\n",
     "",
     "",
     2147483647,
     2000000000,
     {},
     ""},
    {"TotalsSaturateAtBothEnds",
     "physical id\t: 0\nphysical id\t: 1\ncpu cores\t: 2147483647\nsiblings\t: -2147483648\n",
     "",
     "",
     2147483647,
     2147483647,
     {},
     ""},
    {"NegativeCoresSaturateBelow",
     "physical id\t: 0\nphysical id\t: 1\ncpu cores\t: -2147483648\n",
     "",
     "",
     -2147483647 - 1,
     -2147483647 - 1,
     {},
     ""},

    // An Arm kernel's file: no "vendor_id", "model name" or "flags" lines,
    // a maker and a core code per processor instead.
    {"ArmCoresLargestFirstFlagsOfTheFirstProcessor",
     "processor\t: 0\nFeatures\t: fp asimd\nCPU implementer\t: 0x41\nCPU part\t: 0xd80\n\n"
     "processor\t: 1\nFeatures\t: fp asimd sve\nCPU implementer\t: 0x41\nCPU part\t: 0xd81\n\n"
     "processor\t: 2\nFeatures\t: fp asimd sve\nCPU implementer\t: 0x41\nCPU part\t: 0xd82\n\n"
     "processor\t: 3\nFeatures\t: fp asimd sve\nCPU implementer\t: 0x41\nCPU part\t: 0xd81\n\n",
     "ARM",
     "Cortex-X4 + Cortex-A720 + Cortex-A520",
     4,
     4,
     {"asimd", "fp"},
     ""},
    // Cores of one size keep the file's order.
    {"ArmCoresOfOneSizeInTheFilesOrder",
     "processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: 0xd4d\n\n"
     "processor\t: 1\nCPU implementer\t: 0x41\nCPU part\t: 0xd47\n\n",
     "ARM",
     "Cortex-A715 + Cortex-A710",
     2,
     2,
     {},
     ""},
    // HiSilicon's code for its Cortex-A76 and Arm's are one core; the maker
    // is the first processor's.
    {"ArmVendorOfTheFirstProcessorOneNamePerCore",
     "processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: 0xd05\n\n"
     "processor\t: 1\nCPU implementer\t: 0x48\nCPU part\t: 0xd40\n\n"
     "processor\t: 2\nCPU implementer\t: 0x41\nCPU part\t: 0xd0b\n\n",
     "ARM",
     "Cortex-A76 + Cortex-A55",
     3,
     3,
     {},
     ""},
    {"ArmUnknownMakerAndPartAsTheirCodesAfterTheKnownCores",
     "processor\t: 0\nCPU implementer\t: 0x7a\nCPU part\t: 0x1\n\n"
     "processor\t: 1\nCPU implementer\t: 0x51\nCPU part\t: 0x123\n\n"
     "processor\t: 2\nCPU implementer\t: 0x51\nCPU part\t: 0x803\n\n",
     "0x7a",
     "Kryo-3XX-Silver + 0x7a part 0x001 + Qualcomm part 0x123",
     3,
     3,
     {},
     ""},
    {"ArmCodesInCapitalsAndCarriageReturns",
     "processor\t: 0\r\nFeatures\t: fp asimd\r\nCPU implementer\t: 0X51\r\n"
     "CPU part\t: 0X802 \r\n",
     "Qualcomm",
     "Kryo-3XX-Gold",
     1,
     1,
     {"asimd", "fp"},
     ""},
    // Codes that are no numbers: the maker as written, no core named.
    {"ArmCodesThatAreNoNumbers",
     "processor\t: 0\nCPU implementer\t: ARM\nCPU part\t: 0xd0b\n\n"
     "processor\t: 1\nCPU implementer\t: 0x41\nCPU part\t: 0xdzz\n\n"
     "processor\t: 2\nCPU implementer\t: 0x41\nCPU part\t: 0x123456789\n",
     "ARM",
     "",
     3,
     3,
     {},
     ""},
    // Keys are exact: "cpu implementer" or "CPU  part" name nothing, and a
    // file with a "vendor_id" line is read as ever, whatever else it has.
    {"ArmKeysAreExact",
     "processor\t: 0\ncpu implementer\t: 0x41\nCPU implementer\t: 0x41\n"
     "CPU  part\t: 0xd0b\nfeatures\t: fp\n",
     "ARM",
     "",
     1,
     1,
     {},
     ""},
    {"VendorIdLineMeansTheX86Reading",
     "processor\t: 0\nvendor_id\t: GenuineIntel\nCPU implementer\t: 0x41\nCPU part\t: 0xd0b\n"
     "Features\t: fp\n",
     "GenuineIntel",
     "",
     0,
     0,
     {},
     INVALID},
};

// Holds no files or state, since parse() needs nothing but the text of its row.
class CpuInfoParse : public testing::TestWithParam<CpuCase> {};

// Each field has its own EXPECT, so a row with several wrong fields reports them all in one run.
TEST_P(CpuInfoParse, Rules) {
    const CpuCase& c = GetParam();
    FCPUInfo info;
    // The capture has to start before parse() and end before the next one starts, as GoogleTest
    // allows one capture of a stream at a time. GetCapturedStderr() below ends it.
    testing::internal::CaptureStderr();
    CpuInfoReader::parse(c.text, info);
    // Compared for the rows with an empty message too: siblings of "many" or 99999999999 must fall
    // back without printing anything, unlike a bad core count.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    // STREQ compares the characters. EXPECT_EQ on two char pointers would compare addresses and
    // fail on equal texts.
    EXPECT_STREQ(info.vendor_id.c_str(), c.vendor_id.c_str());
    EXPECT_STREQ(info.model_name.c_str(), c.model_name.c_str());
    EXPECT_EQ(info.physical_cores, c.physical_cores);
    EXPECT_EQ(info.logical_cores, c.logical_cores);
    EXPECT_EQ(sorted_flags(info), c.flags);
}

// The suite's name has to match the class of the TEST_P. A row added to the table becomes a test
// of its own without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, CpuInfoParse, testing::ValuesIn(CPU_CASES),
                         [](const testing::TestParamInfo<CpuCase>& info) {
                             // Becomes the last part of the test's name in place of a running
                             // number, so the row names must be unique and made of letters, digits
                             // and underscores. The parameter info is GoogleTest's, not a CPU
                             // record.
                             return std::string(info.param.name);
                         });

// The core count stands before the long line and the model name after it, so the test also shows
// that reading goes on at the right place once the line has ended.
TEST(CpuInfoParseLongLines, FlagsLineOfManyKilobytesIsNotCut) {
    std::string flags_line = "flags\t\t:";
    std::vector<std::string> expected;
    // 1500 words of " flag" and one to four digits come to 12390 bytes. With the 8 bytes of the
    // key and the 3 of " ht" the line has 12401, little more than the 12288 asserted below, so a
    // smaller count of words would stop the test there.
    for (int i = 0; i < 1500; ++i) {
        std::string word = "flag" + std::to_string(i);
        flags_line += " " + word;
        expected.push_back(word);
    }
    // As the last word it shows a cut line twice over: without it the set is one word short, and
    // the logical count is 2 instead of 2 doubled to 4.
    flags_line += " ht";
    expected.push_back("ht");
    ASSERT_GT(flags_line.size(), 4096u * 3);
    // The words were added in the order of their numbers, but sorting as text puts "flag10" before
    // "flag2", as sorted_flags() does.
    std::sort(expected.begin(), expected.end());

    FCPUInfo info;
    CpuInfoReader::parse("cpu cores\t: 2\n" + flags_line + "\nmodel name\t: After\n", info);
    EXPECT_EQ(sorted_flags(info), expected);
    EXPECT_STREQ(info.model_name.c_str(), "After");
    EXPECT_EQ(info.logical_cores, 4);
}

// The core count after the name keeps parse() from printing its message about a missing count, and
// puts a line behind the long one.
TEST(CpuInfoParseLongLines, ModelNameLongerThanAnyBufferIsKept) {
    const std::string name(20000, 'x');
    FCPUInfo info;
    CpuInfoReader::parse("model name\t: " + name + "\ncpu cores\t: 1\n", info);
    // Wrapped in a std::string so that length and characters are compared, not two addresses.
    EXPECT_EQ(std::string(info.model_name.c_str()), name);
}

// More packages than a machine has: the count stays exact.
TEST(CpuInfoParsePackages, ThousandsOfPackagesInAnyOrder) {
    std::string text;
    // The first round writes the ids 0 to 2999 upwards, the second writes them again from 2999
    // down to 0. Each id comes twice, far from its first place for the most part, so comparing an
    // id with the one before it would not be enough to count them.
    for (int round = 0; round < 2; ++round) {
        for (int id = 0; id < 3000; ++id) {
            text += "physical id\t: " + std::to_string(round == 0 ? id : 2999 - id) + "\n\n";
        }
    }
    text += "cpu cores\t: 2\nsiblings\t: 4\n";
    FCPUInfo info;
    CpuInfoReader::parse(text, info);
    // 3000 distinct ids times 2 cores. Counting all 6000 id lines would give 12000 here and 24000
    // below.
    EXPECT_EQ(info.physical_cores, 6000);
    EXPECT_EQ(info.logical_cores, 12000);
}

// read(root): the file under a root directory. What a file that cannot be
// read gives is in BadFileTest.cpp.
class CpuInfoRead : public testing::Test {
protected:
    // Runs read() on the test's root and hands the printed texts back through the two references,
    // replacing what an earlier call left in them. The record is returned as a copy, so it stays
    // valid after the shared pointer is gone.
    FCPUInfo read_capturing(std::string& out, std::string& err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::shared_ptr<FCPUInfo> info = CpuInfoReader::read(tmp.path());
        err = testing::internal::GetCapturedStderr();
        out = testing::internal::GetCapturedStdout();
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and so cannot be
        // used in a function that returns one. The line below therefore has to deal with null
        // itself: the failure is recorded and an empty record goes back.
        EXPECT_NE(info, nullptr);
        return info ? *info : FCPUInfo();
    }
    // GoogleTest builds a new fixture object for each test, so every test of this class starts
    // with a directory of its own.
    TempDir tmp;
};

// The text has both siblings and "ht": 8 is the value of the siblings line as it stands, not
// doubled again to 16.
TEST_F(CpuInfoRead, ReadsTheFileUnderRootAndSaysSo) {
    tmp.write("proc/cpuinfo",
              "vendor_id\t: AuthenticAMD\nmodel name\t: M\ncpu cores\t: 4\n"
              "siblings\t: 8\nflags\t\t: fpu ht\n");
    std::string out, err;
    FCPUInfo info = read_capturing(out, err);
    // The whole output is compared, so the line has to be printed once per read and nothing beside
    // it.
    EXPECT_EQ(out, "Getting cpu info\n");
    EXPECT_EQ(err, "");
    EXPECT_STREQ(info.vendor_id.c_str(), "AuthenticAMD");
    EXPECT_STREQ(info.model_name.c_str(), "M");
    EXPECT_EQ(info.physical_cores, 4);
    EXPECT_EQ(info.logical_cores, 8);
    EXPECT_EQ(sorted_flags(info), (std::vector<std::string>{"fpu", "ht"}));
}

TEST_F(CpuInfoRead, FollowsASymlink) {
    tmp.write("real", "model name\t: Linked\ncpu cores\t: 1\n");
    // A relative target is resolved from the directory that holds the link, here proc/, so
    // "../real" is the file written above.
    tmp.symlink("../real", "proc/cpuinfo");
    std::string out, err;
    // The record is a temporary that lives until the comparison ends. Its c_str() may be used
    // within this statement but not kept beyond it.
    EXPECT_STREQ(read_capturing(out, err).model_name.c_str(), "Linked");
}

TEST_F(CpuInfoRead, NothingCarriedOverFromTheLastCall) {
    // The first text is over 3000000 bytes and the second a few dozen, so anything left from the
    // longer one would show as a wrong name, a count of 8 or flags that the second text does not
    // have.
    tmp.write("proc/cpuinfo",
              "model name\t: Big\ncpu cores\t: 8\nflags\t: " + std::string(3000000, 'f') + " ht\n");
    std::string out, err;
    EXPECT_EQ(read_capturing(out, err).physical_cores, 8);
    tmp.write("proc/cpuinfo", "model name\t: Small\ncpu cores\t: 2\n");
    FCPUInfo info = read_capturing(out, err);
    EXPECT_STREQ(info.model_name.c_str(), "Small");
    EXPECT_EQ(info.physical_cores, 2);
    EXPECT_TRUE(info.flags.empty());
}

// An Arm kernel's processors counted by cores when the topology files of
// /sys/devices/system/cpu say that processors share one: made-up trees, the
// lists written as the kernel writes them.
struct TopologyCase {
    const char* name;
    // Also the logical count that the test expects, since lists of shared cores lower the physical
    // count alone.
    int processors;  // blocks of the Arm /proc/cpuinfo
    // Below sys/devices/system/cpu: "cpu0/topology/core_cpus_list" and its text.
    std::vector<std::pair<std::string, std::string>> files;
    // The number of distinct cores where the lists can be used. Where they are missing or turned
    // down it equals the number of processors.
    int physical_cores;
};

// Starts with a slash, as it is joined straight to a directory name such as "cpu0". Both names
// stand before the table that is built from them.
const std::string CORE_CPUS = "/topology/core_cpus_list";
const std::string SIBLINGS = "/topology/thread_siblings_list";

// Processors with the same list are one core: "0-1", "0-1", "2-3", "2-3" are four processors on
// two cores, and "0,2" with "1,3" says the same of threads that are not neighbours. In
// AnOfflineProcessorIsNoneOfThem the blocks are numbered 0 to 2 but the lists belong to cpu0, cpu1
// and cpu3. Two cores are still expected, not three, so the number of processors has to agree and
// not their numbering. The text with a NUL byte is given its length, 5, because a plain literal
// would end at that byte.
const TopologyCase TOPOLOGY_CASES[] = {
    {"TwoThreadsACoreByRanges",
     4,
     {{"cpu0" + CORE_CPUS, "0-1\n"},
      {"cpu1" + CORE_CPUS, "0-1\n"},
      {"cpu2" + CORE_CPUS, "2-3\n"},
      {"cpu3" + CORE_CPUS, "2-3\n"}},
     2},
    {"ThreadsOfACoreApart",
     4,
     {{"cpu0" + CORE_CPUS, "0,2\n"},
      {"cpu1" + CORE_CPUS, "1,3\n"},
      {"cpu2" + CORE_CPUS, "0,2\n"},
      {"cpu3" + CORE_CPUS, "1,3\n"}},
     2},
    {"OneThreadACore", 2, {{"cpu0" + CORE_CPUS, "0\n"}, {"cpu1" + CORE_CPUS, "1\n"}}, 2},
    {"NoTopologyFiles", 4, {}, 4},
    // core_cpus_list is read first; kernels before 5.3 have the older name only.
    {"CoreCpusListBeforeThreadSiblingsList",
     2,
     {{"cpu0" + CORE_CPUS, "0-1\n"},
      {"cpu1" + CORE_CPUS, "0-1\n"},
      {"cpu0" + SIBLINGS, "0\n"},
      {"cpu1" + SIBLINGS, "1\n"}},
     1},
    {"ThreadSiblingsListOfAnOlderKernel",
     2,
     {{"cpu0" + SIBLINGS, "0-1\n"}, {"cpu1" + SIBLINGS, "0-1\n"}},
     1},
    // An offline processor (cpu2) has no topology files and no block in
    // /proc/cpuinfo; its core's list leaves it out.
    {"AnOfflineProcessorIsNoneOfThem",
     3,
     {{"cpu0" + CORE_CPUS, "0-1\n"},
      {"cpu1" + CORE_CPUS, "0-1\n"},
      {"cpu2/online", "0\n"},
      {"cpu3" + CORE_CPUS, "3\n"}},
     2},
    // A container's /proc/cpuinfo of fewer processors than the machine's
    // files: they tell nothing of these processors.
    {"ListsOfOtherProcessorsThanTheFiles",
     2,
     {{"cpu0" + CORE_CPUS, "0-1\n"},
      {"cpu1" + CORE_CPUS, "0-1\n"},
      {"cpu2" + CORE_CPUS, "2-3\n"},
      {"cpu3" + CORE_CPUS, "2-3\n"}},
     2},
    {"EntriesOfNoProcessor",
     2,
     {{"cpu0" + CORE_CPUS, "0-1\n"},
      {"cpu1" + CORE_CPUS, "0-1\n"},
      {"cpufreq" + CORE_CPUS, "7\n"},
      {"cpu" + CORE_CPUS, "9\n"},
      {"cpu1a" + CORE_CPUS, "5\n"}},
     1},
    // What follows the first line break counts for nothing; a carriage
    // return ends a line too.
    {"TheFirstLineAlone",
     2,
     {{"cpu0" + CORE_CPUS, std::string("0-1\n\0", 5)},
      {"cpu1" + CORE_CPUS, "0-1\r\nx"}},
     1},
    // Any list not well made, or without its own processor, and the files
    // tell nothing: the processors are counted.
    {"AListThatIsNoList",
     2,
     {{"cpu0" + CORE_CPUS, "0-1\n"}, {"cpu1" + CORE_CPUS, "zero\n"}},
     2},
    {"AListWithoutItsProcessor",
     2,
     {{"cpu0" + CORE_CPUS, "1\n"}, {"cpu1" + CORE_CPUS, "1\n"}},
     2},
    {"AListOutOfOrder",
     2,
     {{"cpu0" + CORE_CPUS, "1,0\n"}, {"cpu1" + CORE_CPUS, "1,0\n"}},
     2},
    {"AnEmptyList", 2, {{"cpu0" + CORE_CPUS, "0-1\n"}, {"cpu1" + CORE_CPUS, "\n"}}, 2},
    {"ANumberOfTenDigits",
     2,
     {{"cpu0" + CORE_CPUS, "0-1\n"}, {"cpu1" + CORE_CPUS, "0-1,4294967296\n"}},
     2},
    // A line longer than a first line's limit cannot be read.
    {"ALineTooLongToRead",
     2,
     {{"cpu0" + CORE_CPUS, "0-1\n"}, {"cpu1" + CORE_CPUS, "0-1" + std::string(5000, ' ')}},
     2},
};

// n processor blocks of a Cortex-A76 machine.
std::string arm_cpuinfo(int processors) {
    std::string text;
    // No block has a "vendor_id" line, which makes this an Arm text, and none gives a core count,
    // so parse() counts the blocks: four of them are 4 physical and 4 logical.
    for (int i = 0; i < processors; ++i) {
        text += "processor\t: " + std::to_string(i) +
                "\nFeatures\t: fp asimd\nCPU implementer\t: 0x41\nCPU part\t: 0xd0b\n\n";
    }
    return text;
}

// The cores through read(), with and without the flags, and read_summary().
void expect_cores(const std::string& root, int physical, int logical) {
    // One capture spans all three reads, so the output checked below is the same line three times,
    // one from each call.
    testing::internal::CaptureStdout();
    std::shared_ptr<FCPUInfo> info = CpuInfoReader::read(root);
    // Leaving the flags out must not change the counts, so this record is held to the same two
    // numbers as the full one.
    std::shared_ptr<FCPUInfo> without_flags = CpuInfoReader::read(root, CpuInfoReader::Flags::LEFT_OUT);
    CpuInfoReader::Summary summary;
    CpuInfoReader::read_summary(root, summary);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Getting cpu info\nGetting cpu info\nGetting cpu info\n");
    EXPECT_EQ(info->physical_cores, physical);
    EXPECT_EQ(info->logical_cores, logical);
    EXPECT_EQ(without_flags->physical_cores, physical);
    EXPECT_EQ(without_flags->logical_cores, logical);
    EXPECT_EQ(summary.info.physical_cores, physical);
    EXPECT_EQ(summary.info.logical_cores, logical);
    // The summary carries a count where the record carries the words. For the text of
    // arm_cpuinfo() both sides are 2, for "fp" and "asimd", however many blocks repeat them.
    EXPECT_EQ(summary.flag_count, info->flags.size());
}

class CpuTopology : public testing::TestWithParam<TopologyCase> {
protected:
    TempDir tmp;
};

TEST_P(CpuTopology, Cores) {
    const TopologyCase& c = GetParam();
    tmp.write("proc/cpuinfo", arm_cpuinfo(c.processors));
    // Made even when the row lists no files, so NoTopologyFiles runs with a directory that is
    // there but empty.
    tmp.make_dir("sys/devices/system/cpu");
    for (const auto& [path, text] : c.files) tmp.write("sys/devices/system/cpu/" + path, text);
    // The number of blocks is the logical count in every row, whether the lists are used or not.
    expect_cores(tmp.path(), c.physical_cores, c.processors);
    // The same text parsed alone counts processors.
    FCPUInfo parsed;
    // parse() gets no root and so cannot see the lists: two threads a core on four processors give
    // 2 cores through read() but 4 here.
    CpuInfoReader::parse(arm_cpuinfo(c.processors), parsed);
    EXPECT_EQ(parsed.physical_cores, c.processors);
}

// The prefix "Cases" may be used again because the suite's name is part of the full test name, as
// in Cases/CpuTopology.Cores/NoTopologyFiles.
INSTANTIATE_TEST_SUITE_P(Cases, CpuTopology, testing::ValuesIn(TOPOLOGY_CASES),
                         [](const testing::TestParamInfo<TopologyCase>& info) {
                             return std::string(info.param.name);
                         });

// Real machines' /proc/cpuinfo with their topology files (fixtures/topology/
// holds each one's /sys/devices/system/cpu), and a made-up SMT machine.
struct TopologyFixture {
    const char* cpuinfo;   // under fixtures/cpuinfo/
    const char* topology;  // under fixtures/topology/
    // Compared with the reader's total for the machine, so 4 with 16 logical processors means four
    // threads on each core.
    int physical_cores;
    int logical_cores;
};

// The last row puts an x86 text beside lists that give 4 cores in the row above. Both have 16
// processors, so the numbers would fit each other, and 8 comes out only if the lists are left
// alone.
const TopologyFixture TOPOLOGY_FIXTURES[] = {
    {"nvidia-gb10-x925-a725-20t.cpuinfo", "nvidia-gb10-x925-a725-20t", 20, 20},
    {"hisilicon-kunpeng-920-2socket-128t.cpuinfo", "hisilicon-kunpeng-920-2socket-128t", 128, 128},
    {"made-up-cavium-thunderx2-smt4-16t.cpuinfo", "made-up-cavium-thunderx2-smt4-16t", 4, 16},
    // An x86 file is read as ever, whatever the topology files say.
    {"amd-ryzen7-2700x-desktop-16t.cpuinfo", "made-up-cavium-thunderx2-smt4-16t", 8, 16},
};

TEST(CpuTopologyFixtures, RealAndMadeUpMachines) {
    const std::string fixtures = CORVANE_FIXTURES_DIR;
    for (const TopologyFixture& f : TOPOLOGY_FIXTURES) {
        // Names the machine in any failure, which is otherwise reported from inside expect_cores()
        // with the same lines for every row.
        SCOPED_TRACE(f.cpuinfo);
        // Made anew in each round, so the lists of one machine are not there when the next is
        // read.
        TempDir tmp;
        tmp.copy(fixtures + "/cpuinfo/" + f.cpuinfo, "proc/cpuinfo");
        tmp.copy(fixtures + "/topology/" + f.topology, "sys/devices/system/cpu");
        expect_cores(tmp.path(), f.physical_cores, f.logical_cores);
    }
}

// A core list that is a FIFO (never opened), a directory, or a sparse file
// of 2 GiB (read no further than a first line's limit) cannot be read: the
// reading ends at once, and the processors are counted.
TEST(CpuTopologyFixtures, OddFilesAreListsThatCannotBeRead) {
    for (const char* odd : {"fifo", "directory", "sparse"}) {
        SCOPED_TRACE(odd);
        TempDir tmp;
        tmp.write("proc/cpuinfo", arm_cpuinfo(2));
        // A good list that puts both processors on one core. If the odd file beside it were just
        // passed over, 1 core could come out; the expected 2 shows that one unreadable list sets
        // them all aside.
        tmp.write("sys/devices/system/cpu/cpu0/topology/core_cpus_list", "0-1\n");
        const std::string lists = tmp.make_dir("sys/devices/system/cpu/cpu1/topology");
        const std::string path = lists + "/core_cpus_list";
        if (std::string(odd) == "fifo") {
            // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would
            // wait for good and hang the test.
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        } else if (std::string(odd) == "directory") {
            tmp.make_dir("sys/devices/system/cpu/cpu1/topology/core_cpus_list");
        } else {
            tmp.write("sys/devices/system/cpu/cpu1/topology/core_cpus_list", "0-1");
            // Lengthens the file to 2147483648 bytes without writing them. The added part reads as
            // zero bytes, so no line break ever follows "0-1". The LL is needed because 2 << 30
            // does not fit an int.
            ASSERT_EQ(::truncate(path.c_str(), 2LL << 30), 0);
        }
        expect_cores(tmp.path(), 2, 2);
    }
}

// The topology files are opened for an Arm kernel's file alone: an x86
// file's reading opens nothing more (inotify sees every open).
TEST(CpuTopologyFixtures, OpenedForAnArmFileAlone) {
    TempDir tmp;
    const std::string lists = tmp.make_dir("sys/devices/system/cpu/cpu0/topology");
    tmp.write("sys/devices/system/cpu/cpu0/topology/core_cpus_list", "0\n");
    // Non-blocking, so that a read of an empty queue returns at once. The loop that empties the
    // queue would otherwise wait for the next event and not end.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // A watch covers a directory and its direct entries but not what lies deeper, so the topology
    // directory needs the second watch below. Both must exist before they can be watched.
    ASSERT_GE(::inotify_add_watch(watcher, (tmp / "sys/devices/system/cpu").c_str(), IN_OPEN), 0);
    ASSERT_GE(::inotify_add_watch(watcher, lists.c_str(), IN_OPEN), 0);
    // Empties the queue and returns the bytes read, not a number of events; the checks ask only
    // whether it is zero. As the events are used up, each call tells of the opens since the call
    // before.
    const auto opens = [watcher] {
        // Aligned for the event structures that the kernel writes into it. A buffer too small for
        // the next event would make read() fail, which would look like an empty queue.
        alignas(struct inotify_event) char events[4096];
        ssize_t got = 0;
        ssize_t total = 0;
        while ((got = ::read(watcher, events, sizeof events)) > 0) total += got;
        return total;
    };
    // Both texts describe one core with one thread, so the same expectation of 1 and 1 serves for
    // either, and the opens are all that differs.
    for (const std::string& text :
         {std::string("vendor_id\t: AuthenticAMD\ncpu cores\t: 1\nsiblings\t: 1\n"), arm_cpuinfo(1)}) {
        tmp.write("proc/cpuinfo", text);
        opens();  // the write's own events, if any
        // Reads the file in three ways, so an open by read(), with or without flags, or by
        // read_summary() shows in the count that follows.
        expect_cores(tmp.path(), 1, 1);
        if (text == arm_cpuinfo(1)) {
            EXPECT_GT(opens(), 0) << "an Arm file's reading opened no topology file";
        } else {
            EXPECT_EQ(opens(), 0) << "an x86 file's reading opened the topology files";
        }
    }
    ::close(watcher);
}

}  // namespace
