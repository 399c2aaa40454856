// The rules of the firmware-vendor reader, on made-up and recorded files.
#include <gtest/gtest.h>

#include <string>

#include "firmware/DmiReader.h"
#include "TempDir.h"

using CorvaneLib::DmiReader;
using CorvaneLib::FirmwareVendor;

namespace {

const std::string FIXTURES = CORVANE_FIXTURES_DIR;
const std::string SYS_VENDOR = "sys/class/dmi/id/sys_vendor";

const char* name_of(FirmwareVendor vendor) {
    switch (vendor) {
        case FirmwareVendor::VALVE:
            return "VALVE";
        case FirmwareVendor::OTHER:
            return "OTHER";
        case FirmwareVendor::UNREADABLE:
            return "UNREADABLE";
    }
    return "?";
}

FirmwareVendor read_quietly(const std::string& root) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const FirmwareVendor vendor = DmiReader::read_vendor(root);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    return vendor;
}

struct VendorCase {
    std::string text;
    FirmwareVendor vendor;
};

class DmiVendorText : public testing::TestWithParam<VendorCase> {};

TEST_P(DmiVendorText, Parses) {
    const VendorCase& c = GetParam();
    EXPECT_STREQ(name_of(DmiReader::parse_vendor(c.text)), name_of(c.vendor))
        << testing::PrintToString(c.text);
}

const std::string NUL(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, DmiVendorText,
    testing::Values(
        VendorCase{"Valve\n", FirmwareVendor::VALVE}, VendorCase{"Valve", FirmwareVendor::VALVE},
        VendorCase{"Valve   \n", FirmwareVendor::VALVE},  // firmware padding
        VendorCase{"Valve\t\n", FirmwareVendor::VALVE},
        VendorCase{"Valve\nLENOVO\n", FirmwareVendor::VALVE},
        VendorCase{"LENOVO\nValve\n", FirmwareVendor::OTHER},
        VendorCase{" Valve\n", FirmwareVendor::OTHER}, VendorCase{"valve\n", FirmwareVendor::OTHER},
        VendorCase{"VALVE\n", FirmwareVendor::OTHER},
        VendorCase{"Valve Corporation\n", FirmwareVendor::OTHER},
        VendorCase{"ValveX\n", FirmwareVendor::OTHER}, VendorCase{"Valv\n", FirmwareVendor::OTHER},
        VendorCase{"Valve\r\n", FirmwareVendor::OTHER},
        VendorCase{"Valve" + NUL + "\n", FirmwareVendor::OTHER},
        VendorCase{NUL + "Valve\n", FirmwareVendor::OTHER},
        VendorCase{"\n", FirmwareVendor::OTHER},  // the firmware gave no string
        VendorCase{"", FirmwareVendor::OTHER}, VendorCase{"   \n", FirmwareVendor::OTHER},
        VendorCase{"ASUSTeK COMPUTER INC.\n", FirmwareVendor::OTHER}));

struct MachineCase {
    const char* machine;
    FirmwareVendor vendor;
};

class DmiMachine : public testing::TestWithParam<MachineCase> {};

TEST_P(DmiMachine, Vendor) {
    TempDir tmp;
    tmp.copy(FIXTURES + "/dmi/" + GetParam().machine, "sys/class/dmi/id");
    EXPECT_STREQ(name_of(read_quietly(tmp.path())), name_of(GetParam().vendor));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DmiMachine,
    testing::Values(MachineCase{"steam-deck-lcd", FirmwareVendor::VALVE},
                    MachineCase{"steam-deck-oled", FirmwareVendor::VALVE},
                    MachineCase{"asus-rog-ally-steamos", FirmwareVendor::OTHER},
                    MachineCase{"lenovo-legion-go-steamos", FirmwareVendor::OTHER},
                    MachineCase{"desktop-asus-board", FirmwareVendor::OTHER},
                    MachineCase{"laptop-thinkpad-t510", FirmwareVendor::OTHER}),
    [](const testing::TestParamInfo<MachineCase>& info) {
        std::string name = info.param.machine;
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });

TEST(DmiReadRoot, HugeFileIsReadToItsFirstLine) {
    TempDir tmp;
    tmp.write(SYS_VENDOR, "Valve\n" + std::string(16 * 1024 * 1024, 'x'));
    EXPECT_STREQ(name_of(read_quietly(tmp.path())), "VALVE");
}

}  // namespace

namespace {

// The firmware's strings: each file's first line, trimmed, the product
// version and BIOS date among them; a missing file an empty string.
TEST(DmiStrings, EachFilesFirstLine) {
    TempDir tmp;
    const std::string dmi = "sys/class/dmi/id/";
    tmp.write(dmi + "sys_vendor", "LENOVO\n");
    tmp.write(dmi + "product_name", "83E1\n");
    tmp.write(dmi + "board_vendor", "LENOVO \n");
    tmp.write(dmi + "product_version", "Legion Go 8APU1  \nsecond line\n");
    tmp.write(dmi + "bios_date", "05/24/2018\n" + std::string(1024 * 1024, 'x'));
    tmp.write(dmi + "product_serial", "PF4XYZ01\n");
    testing::internal::CaptureStdout();
    const CorvaneLib::FirmwareStrings strings = DmiReader::read_strings(tmp.path());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(strings.sys_vendor, "LENOVO");
    EXPECT_EQ(strings.product_name, "83E1");
    EXPECT_EQ(strings.board_vendor, "LENOVO");
    EXPECT_EQ(strings.board_name, "");
    EXPECT_EQ(strings.product_version, "Legion Go 8APU1");
    EXPECT_EQ(strings.bios_date, "05/24/2018");
    // The files the report and dump read again are those read, no serial's.
    for (std::size_t i = 0; i < DmiReader::FILES.file_count; ++i) {
        EXPECT_EQ(std::string(DmiReader::FILES.files[i]).find("serial"), std::string::npos);
    }
    EXPECT_EQ(DmiReader::FILES.file_count, DmiReader::STRING_COUNT);
}

}  // namespace
