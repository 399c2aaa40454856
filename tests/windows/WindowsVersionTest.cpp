// RtlGetVersion's numbers as an os-release record.
#include <gtest/gtest.h>

#include <string>

#include "os/WindowsVersion.h"

using CorvaneLib::FOSVerInfo;
using CorvaneLib::WindowsVersion;
using CorvaneLib::WindowsVersionNumbers;

namespace {

struct VersionCase {
    const char* label;
    std::uint32_t major, minor, build;
    std::uint8_t product_type;
    const char* display_version;
    int version;
    const char* version_id;
    const char* pretty_name;
};

class WindowsVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(WindowsVersionTest, Describes) {
    const VersionCase& c = GetParam();
    WindowsVersionNumbers numbers;
    numbers.major = c.major;
    numbers.minor = c.minor;
    numbers.build = c.build;
    numbers.product_type = c.product_type;
    FOSVerInfo info;
    WindowsVersion::describe(numbers, c.display_version, info);
    EXPECT_STREQ(info.name.c_str(), "Windows");
    EXPECT_STREQ(info.id.c_str(), "windows");
    EXPECT_EQ(info.version, c.version);
    EXPECT_STREQ(info.version_id.c_str(), c.version_id);
    EXPECT_STREQ(info.pretty_name.c_str(), c.pretty_name);
    EXPECT_STREQ(info.version_codename.c_str(), c.display_version ? c.display_version : "");
    EXPECT_STREQ(info.variant_id.c_str(), "");
}

const std::uint8_t WORKSTATION = 1;
const std::uint8_t SERVER = 3;

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsVersionTest,
    testing::Values(VersionCase{"Windows11", 10, 0, 22631, WORKSTATION, "23H2", 10, "10.0.22631",
                                "Windows 11 (build 22631)"},
                    VersionCase{"FirstWindows11Build", 10, 0, 22000, WORKSTATION, "21H2", 10,
                                "10.0.22000", "Windows 11 (build 22000)"},
                    VersionCase{"LastWindows10", 10, 0, 19045, WORKSTATION, "22H2", 10,
                                "10.0.19045", "Windows 10 (build 19045)"},
                    VersionCase{"Windows10WithoutDisplayVersion", 10, 0, 17763, WORKSTATION,
                                nullptr, 10, "10.0.17763", "Windows 10 (build 17763)"},
                    VersionCase{"Server2022", 10, 0, 20348, SERVER, "21H2", 10, "10.0.20348",
                                "Windows Server (build 20348)"},
                    VersionCase{"Windows81", 6, 3, 9600, WORKSTATION, nullptr, 6, "6.3.9600",
                                "Windows 8.1 (build 9600)"},
                    VersionCase{"Windows7", 6, 1, 7601, WORKSTATION, nullptr, 6, "6.1.7601",
                                "Windows 7 (build 7601)"},
                    VersionCase{"Vista", 6, 0, 6002, WORKSTATION, nullptr, 6, "6.0.6002",
                                "Windows 6.0 (build 6002)"}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.label); });

}  // namespace
