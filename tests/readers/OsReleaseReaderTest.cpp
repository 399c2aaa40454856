// The rules of the os-release reader, on small made-up texts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "os/OsReleaseReader.h"
#include "TempDir.h"

using CorvaneLib::FOSVerInfo;
using CorvaneLib::OsReleaseReader;

namespace {

// The record's text fields by name; compared as a whole so that a value
// landing in the wrong field shows.
using Fields = std::map<std::string, std::string>;

// The texts are copied out through c_str(), so the maps compare contents. The integer version is
// not in the map; tests that care about it compare it separately.
Fields fields_of(const FOSVerInfo& info) {
    return {{"name", info.name.c_str()},
            {"id", info.id.c_str()},
            {"version_id", info.version_id.c_str()},
            {"version_codename", info.version_codename.c_str()},
            {"pretty_name", info.pretty_name.c_str()},
            {"variant_id", info.variant_id.c_str()}};
}

// `given` with every field it does not name set to empty.
Fields with_defaults(const Fields& given) {
    // A fresh record supplies all six keys, so a case that names no field still demands that each
    // one is empty.
    Fields all = fields_of(FOSVerInfo());
    // A misspelled key in a case is inserted as a seventh entry, which no record's map has, so the
    // comparison fails instead of passing unnoticed.
    for (const auto& [key, value] : given) all[key] = value;
    return all;
}

// One row of the table below: `text` goes into the parser, and the members after it are what must
// come out.
struct OsCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::string text;
    Fields fields;  // the fields not named are empty
    // 0 when neither key yields a number; such rows also expect an error line, which tells them
    // from a parsed value.
    int version;
    // Compared whole, so an empty string demands that nothing is printed and a repeated line would
    // fail.
    std::string err;  // expected on standard error
};

// These two strings must stay above the table: objects at namespace scope are initialized in the
// order of their definitions, and the rows copy them.
const std::string INVALID = "Invalid argument: stoi\n";
// For digits that do not fit an int, such as 99999999999 against a usual maximum of 2147483647.
const std::string OUT_OF_RANGE = "Out of Range error: stoi\n";

// Blanks are trimmed before quotes are removed: ` \t"Debian " \t` becomes `"Debian "` and then
// `Debian ` with its inner space. A carriage return is no blank: `"13 (trixie)"\r` does not end in
// a quote, keeps both, and so has no leading number, while `13\r` still gives 13 because the
// number ends before the `\r`.
const OsCase OS_CASES[] = {
    {"DoubleQuotesRemoved",
     "NAME=\"SteamOS\"\nPRETTY_NAME=\"Ubuntu 22.04.3  LTS\"\nVERSION=\"13 (trixie)\"\n",
     {{"name", "SteamOS"}, {"pretty_name", "Ubuntu 22.04.3  LTS"}},
     13,
     ""},
    {"AllKeysInTheirFields",
     "NAME=n\nID=i\nVERSION_ID=vi\nVERSION_CODENAME=vc\nPRETTY_NAME=p\nVARIANT_ID=steamdeck\n"
     "VERSION=7\nID_LIKE=other\nVARIANT=Steam Deck\n",
     {{"name", "n"},
      {"id", "i"},
      {"version_id", "vi"},
      {"version_codename", "vc"},
      {"pretty_name", "p"},
      {"variant_id", "steamdeck"}},
     7,
     ""},
    {"UnquotedValueUnchanged", "ID=arch\nVERSION=1\n", {{"id", "arch"}}, 1, ""},
    {"SingleQuotesKept",
     "NAME='Fedora Linux'\nVERSION='40'\n",
     {{"name", "'Fedora Linux'"}},
     0,
     INVALID},
    {"KeysAreNotTrimmed", "   VERSION_ID = 1\nNAME =x\n ID=y\nVERSION=1\n", {}, 1, ""},
    {"ValuesTrimmedOfSpacesAndTabsThenDequoted",
     "NAME= \t\"Debian \" \t\nID=\t debian \t\nVERSION=1\n",
     {{"name", "Debian "}, {"id", "debian"}},
     1,
     ""},
    {"LastLineWins",
     "NAME=first\nID=a\nNAME=second\nVERSION=1\nVERSION=2\n",
     {{"name", "second"}, {"id", "a"}},
     2,
     ""},
    {"NothingAfterEqualsIsSkipped",
     "NAME=kept\nNAME=\nVERSION=5\nVERSION=\n",
     {{"name", "kept"}},
     5,
     ""},
    {"OnlyBlanksAfterEqualsIsAnEmptyValue", "NAME=kept\nNAME= \t\nVERSION=1\n", {}, 1, ""},
    {"OnlyTheFirstEqualsSeparates",
     "PRETTY_NAME=\"a=b\"\nID=x=y\nVERSION=1\n",
     {{"pretty_name", "a=b"}, {"id", "x=y"}},
     1,
     ""},
    {"CarriageReturnKeptSoNoDequote",
     "NAME=\"SteamOS\"\r\nID=arch\r\nVERSION=\"13 (trixie)\"\r\n",
     {{"name", "\"SteamOS\"\r"}, {"id", "arch\r"}},
     0,
     INVALID},
    {"CarriageReturnAfterANumberStillParses", "VERSION=13\r\n", {}, 13, ""},
    {"LoneDoubleQuoteBecomesEmpty", "NAME=\"\nVERSION=1\n", {}, 1, ""},
    {"TwoDoubleQuotesBecomeEmpty", "NAME=\"\"\nVERSION=1\n", {}, 1, ""},
    {"QuoteAtOneEndOnlyKept",
     "NAME=\"abc\nID=abc\"\nVERSION=1\n",
     {{"name", "\"abc"}, {"id", "abc\""}},
     1,
     ""},
    {"OnlyTheOuterQuotesRemoved",
     "NAME=\"a\"b\"\nPRETTY_NAME=\"\"x\"\"\nVERSION=1\n",
     {{"name", "a\"b"}, {"pretty_name", "\"x\""}},
     1,
     ""},
    {"EscapesNotInterpreted",
     "NAME=\"a\\\"b\\\\c\"\nVERSION=1\n",
     {{"name", "a\\\"b\\\\c"}},
     1,
     ""},
    {"CommentsNeverConsulted",
     "# NAME=commented\n#NAME=x\n# just text\nNAME=real\nVERSION=1\n",
     {{"name", "real"}},
     1,
     ""},
    {"BlankLinesAndNoFinalLineBreak", "\n\nNAME=a\n\n\nVERSION=3", {{"name", "a"}}, 3, ""},
    {"VersionLeadingNumber", "VERSION=\"22.04.3 LTS (Jammy Jellyfish)\"\n", {}, 22, ""},
    {"VersionDotted", "VERSION=3.5.7\n", {}, 3, ""},
    {"VersionNegative", "VERSION=-1\n", {}, -1, ""},
    {"VersionMissing", "NAME=Arch Linux\n", {{"name", "Arch Linux"}}, 0, INVALID},
    {"VersionNotANumber", "VERSION=rolling\n", {}, 0, INVALID},
    {"VersionTooLarge", "VERSION=99999999999\n", {}, 0, OUT_OF_RANGE},
    {"EmptyText", "", {}, 0, INVALID},
    // Without a number in VERSION, VERSION_ID's leading number (SteamOS has
    // only VERSION_ID); the error line only when neither has one, and then
    // VERSION's own.
    {"VersionIdWhenThereIsNoVersion",
     "ID=steamos\nVERSION_ID=3.7.16\n",
     {{"id", "steamos"}, {"version_id", "3.7.16"}},
     3,
     ""},
    {"VersionIdWhenVersionIsNotANumber",
     "VERSION=rolling\nVERSION_ID=20240101\n",
     {{"version_id", "20240101"}},
     20240101,
     ""},
    {"VersionIdWhenVersionIsTooLarge",
     "VERSION=99999999999\nVERSION_ID=5\n",
     {{"version_id", "5"}},
     5,
     ""},
    {"VersionBeforeVersionId",
     "VERSION_ID=12\nVERSION=\"13 (trixie)\"\n",
     {{"version_id", "12"}},
     13,
     ""},
    {"NeitherVersionNorVersionIdANumber",
     "VERSION_ID=rolling\n",
     {{"version_id", "rolling"}},
     0,
     INVALID},
    {"VersionTooLargeAndVersionIdNotANumber",
     "VERSION=99999999999\nVERSION_ID=x\n",
     {{"version_id", "x"}},
     0,
     OUT_OF_RANGE},
    {"VersionIdTooLargeWithoutVersion",
     "VERSION_ID=99999999999\n",
     {{"version_id", "99999999999"}},
     0,
     INVALID},
};

class OsReleaseParse : public testing::TestWithParam<OsCase> {};

TEST_P(OsReleaseParse, Rules) {
    const OsCase& c = GetParam();
    FOSVerInfo info;
    // Only the parse call runs under the capture, so the text compared below is the parser's
    // alone.
    testing::internal::CaptureStderr();
    OsReleaseReader::parse(c.text, info);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    // These are EXPECT checks, so one failing row reports its error text, fields and version
    // together.
    EXPECT_EQ(fields_of(info), with_defaults(c.fields));
    EXPECT_EQ(info.version, c.version);
}

INSTANTIATE_TEST_SUITE_P(Cases, OsReleaseParse, testing::ValuesIn(OS_CASES),
                         [](const testing::TestParamInfo<OsCase>& info) {
                             // Gives names such as Cases/OsReleaseParse.Rules/VersionDotted in
                             // place of row numbers, so one row can be picked with a filter.
                             return std::string(info.param.name);
                         });

// read(root): /etc/os-release, else /usr/lib/os-release.
class OsReleaseRead : public testing::Test {
protected:
    // Reads with the temporary directory as root and replaces `err` with what was printed on
    // standard error. Anything on standard output fails the test.
    FOSVerInfo read(std::string& err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::shared_ptr<FOSVerInfo> info = OsReleaseReader::read(tmp.path());
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_NE(info, nullptr);
        // EXPECT_NE does not stop the test, so a null result is turned into an empty record here
        // rather than dereferenced.
        return info ? *info : FOSVerInfo();
    }
    // Drops the error text, so it suits tests that only ask which file was read.
    std::string name_read() {
        std::string err;
        return read(err).name.c_str();
    }
    // GoogleTest builds a new fixture object for each test, so files written by one test are not
    // seen by the next.
    TempDir tmp;
};

// The two files differ only in NAME, so the name read tells which one was chosen.
TEST_F(OsReleaseRead, EtcFile) {
    tmp.write("etc/os-release", "NAME=etc\nVERSION=1\n");
    tmp.write("usr/lib/os-release", "NAME=usr\nVERSION=1\n");
    EXPECT_EQ(name_read(), "etc");
}

TEST_F(OsReleaseRead, EtcSymlinkToUsrLib) {
    tmp.write("usr/lib/os-release", "NAME=usr\nVERSION=1\n");
    // The target is relative to the link's own directory, which keeps it inside the temporary
    // root; an absolute target would lead to the real machine's file.
    tmp.symlink("../usr/lib/os-release", "etc/os-release");
    EXPECT_EQ(name_read(), "usr");
}

TEST_F(OsReleaseRead, NeitherFile) {
    std::string err;
    FOSVerInfo info = read(err);
    EXPECT_EQ(fields_of(info), with_defaults({}));
    EXPECT_EQ(info.version, 0);
    // With no file at all the result matches that of an empty text: a record that is not null,
    // version 0 and one error line.
    EXPECT_EQ(err, INVALID);
}

// Inside a container, the host's file at run/host/os-release, when it is a
// regular file (or a symlink to one), is read instead of the container's own.
enum class HostFile { MISSING, REGULAR, EMPTY, SYMLINK, DANGLING_SYMLINK, DIRECTORY, FIFO };

struct HostCase {
    const char* name;
    HostFile host;
    bool etc;              // the container's etc/os-release is there
    std::string expected;  // NAME read
};

// The files carry different names, so `expected` shows the choice. The empty host file must give
// "", since "etc" would mean that the reader had gone on to the next file.
const HostCase HOST_CASES[] = {
    {"HostFileWins", HostFile::REGULAR, true, "host"},
    {"HostFileWithoutEtc", HostFile::REGULAR, false, "host"},
    {"EmptyHostFileIsStillTheAnswer", HostFile::EMPTY, true, ""},
    {"SymlinkToTheHostFile", HostFile::SYMLINK, true, "host"},
    {"NoHostFile", HostFile::MISSING, true, "etc"},
    {"NoHostFileNorEtc", HostFile::MISSING, false, "usr"},
    {"DanglingSymlink", HostFile::DANGLING_SYMLINK, true, "etc"},
    {"DirectoryInItsPlace", HostFile::DIRECTORY, true, "etc"},
    {"FifoInItsPlace", HostFile::FIFO, true, "etc"},
    {"FifoInItsPlaceWithoutEtc", HostFile::FIFO, false, "usr"},
};

class OsReleaseHostFile : public testing::TestWithParam<HostCase> {
protected:
    TempDir tmp;
};

TEST_P(OsReleaseHostFile, Choice) {
    const HostCase& c = GetParam();
    if (c.etc) tmp.write("etc/os-release", "NAME=etc\nVERSION=1\n");
    // Written for every row, so a row without the etc file has "usr" to fall back on.
    tmp.write("usr/lib/os-release", "NAME=usr\nVERSION=1\n");
    // Made in advance because mkfifo does not create parent directories.
    tmp.make_dir("run/host");
    const std::string host = tmp / "run/host/os-release";
    switch (c.host) {
        case HostFile::MISSING:
            break;
        case HostFile::REGULAR:
            tmp.write("run/host/os-release", "NAME=host\nVERSION=1\n");
            break;
        case HostFile::EMPTY:
            tmp.write("run/host/os-release", "");
            break;
        case HostFile::SYMLINK:
            // The link resolves from run/host, so its target is this file and not the container's
            // usr/lib/os-release, which would give "usr".
            tmp.write("run/host/usr/lib/os-release", "NAME=host\nVERSION=1\n");
            tmp.symlink("usr/lib/os-release", "run/host/os-release");
            break;
        case HostFile::DANGLING_SYMLINK:
            // The same link without its target. The container's own usr/lib file exists, yet does
            // not satisfy it.
            tmp.symlink("usr/lib/os-release", "run/host/os-release");
            break;
        case HostFile::DIRECTORY:
            tmp.make_dir("run/host/os-release");
            break;
        case HostFile::FIFO:
            // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang
            // the test instead of failing it.
            ASSERT_EQ(::mkfifo(host.c_str(), 0644), 0);
            break;
    }
    // Captured only to keep the output quiet: the empty host file has no version and causes an
    // error line, which is not checked here.
    testing::internal::CaptureStderr();
    std::shared_ptr<FOSVerInfo> info = OsReleaseReader::read(tmp.path());
    testing::internal::GetCapturedStderr();
    // Stops the test on null, because the next line dereferences the record.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name.c_str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OsReleaseHostFile, testing::ValuesIn(HOST_CASES),
                         [](const testing::TestParamInfo<HostCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
