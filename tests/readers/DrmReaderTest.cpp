// The rules of the display-connector reader: entry names, connector types,
// and made-up and recorded /sys/class/drm trees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/DrmReader.h"
#include "TempDir.h"
#include "Tree.h"

using CorvaneLib::DisplayOutputs;
using CorvaneLib::DrmReader;

namespace {

const std::string FIXTURES = CORVANE_FIXTURES_DIR;
const std::string DRM = "sys/class/drm/";

// Reads the tree under `root`, and checks that nothing was printed.
DisplayOutputs read_quietly(const std::string& root) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const DisplayOutputs outputs = DrmReader::read(root);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    return outputs;
}

struct NameCase {
    const char* name;
    bool is_connector;
    const char* type;
};

class DrmConnectorName : public testing::TestWithParam<NameCase> {};

TEST_P(DrmConnectorName, GivesTheType) {
    const NameCase& c = GetParam();
    std::string_view type = "untouched";
    EXPECT_EQ(DrmReader::connector_type(c.name, type), c.is_connector) << c.name;
    EXPECT_EQ(type, c.is_connector ? c.type : "untouched") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrmConnectorName,
    testing::Values(
        NameCase{"card0-eDP-1", true, "eDP"}, NameCase{"card1-HDMI-A-1", true, "HDMI-A"},
        NameCase{"card0-DVI-D-1", true, "DVI-D"}, NameCase{"card0-DP-3", true, "DP"},
        NameCase{"card10-DP-1", true, "DP"}, NameCase{"card0-Writeback-12", true, "Writeback"},
        NameCase{"card0-SomeNewType-1", true, "SomeNewType"}, NameCase{"card0", false, ""},
        NameCase{"card0-", false, ""}, NameCase{"card-DP-1", false, ""},
        NameCase{"cardX-DP-1", false, ""}, NameCase{"card0-DP-", false, ""},
        NameCase{"card0-DP-1x", false, ""}, NameCase{"card0--1", false, ""},
        NameCase{"card0-DP", false, ""}, NameCase{"card0-DP-+1", false, ""},
        NameCase{"Card0-DP-1", false, ""}, NameCase{" card0-DP-1", false, ""},
        NameCase{"renderD128", false, ""}, NameCase{"version", false, ""}, NameCase{"", false, ""},
        NameCase{".", false, ""}, NameCase{"..", false, ""}));

struct TypeCase {
    const char* type;
    bool external;
};

class DrmConnectorType : public testing::TestWithParam<TypeCase> {};

TEST_P(DrmConnectorType, IsExternalOrNot) {
    EXPECT_EQ(DrmReader::is_external(GetParam().type), GetParam().external) << GetParam().type;
}

// Every name of the kernel's drm_connector_enum_list, and a few near misses.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrmConnectorType,
    testing::Values(TypeCase{"Unknown", false}, TypeCase{"VGA", true}, TypeCase{"DVI-I", true},
                    TypeCase{"DVI-D", true}, TypeCase{"DVI-A", true}, TypeCase{"Composite", true},
                    TypeCase{"SVIDEO", true}, TypeCase{"LVDS", false}, TypeCase{"Component", true},
                    TypeCase{"DIN", true}, TypeCase{"DP", true}, TypeCase{"HDMI-A", true},
                    TypeCase{"HDMI-B", true}, TypeCase{"TV", true}, TypeCase{"eDP", false},
                    TypeCase{"Virtual", false}, TypeCase{"DSI", false}, TypeCase{"DPI", false},
                    TypeCase{"Writeback", false}, TypeCase{"SPI", false}, TypeCase{"USB", true},
                    TypeCase{"I2C", false}, TypeCase{"dp", false}, TypeCase{"HDMI", false},
                    TypeCase{"EDP", false}, TypeCase{"DP ", false}, TypeCase{"", false},
                    TypeCase{"SomeNewType", false}));

// A connector directory with its two files.
std::vector<Entry> connector(const std::string& name, const std::string& status,
                             const std::string& enabled) {
    return {file(name + "/status", status), file(name + "/enabled", enabled)};
}

std::vector<Entry> operator+(std::vector<Entry> a, const std::vector<Entry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct TreeCase {
    const char* name;
    std::vector<Entry> entries;
    bool external_connected;
    bool external_shown;
};

const std::string NUL(1, '\0');

const TreeCase TREE_CASES[] = {
    {"EmptyDirectory", {}, false, false},
    {"ConnectedAndEnabled", connector("card0-DP-1", "connected\n", "enabled\n"), true, true},
    {"ConnectedButDisabled", connector("card0-DP-1", "connected\n", "disabled\n"), true, false},
    {"EnabledButDisconnected", connector("card0-HDMI-A-1", "disconnected\n", "enabled\n"), false,
     false},
    {"StatusUnknownIsNotConnected", connector("card0-VGA-1", "unknown\n", "enabled\n"), false,
     false},
    {"InternalAndVirtualOutputsDoNotCount",
     connector("card0-eDP-1", "connected\n", "enabled\n") +
         connector("card0-LVDS-1", "connected\n", "enabled\n") +
         connector("card0-DSI-1", "connected\n", "enabled\n") +
         connector("card0-DPI-1", "connected\n", "enabled\n") +
         connector("card0-SPI-1", "connected\n", "enabled\n") +
         connector("card0-I2C-1", "connected\n", "enabled\n") +
         connector("card0-Virtual-1", "connected\n", "enabled\n") +
         connector("card0-Writeback-1", "connected\n", "enabled\n") +
         connector("card0-Unknown-1", "connected\n", "enabled\n") +
         connector("card0-SomeNewType-1", "connected\n", "enabled\n"),
     false, false},
    {"ShownNeedsOneConnectorConnectedAndEnabled",
     connector("card0-DP-1", "connected\n", "disabled\n") +
         connector("card0-HDMI-A-1", "disconnected\n", "enabled\n"),
     true, false},
    {"AnyCardNumberCounts", connector("card3-HDMI-A-2", "connected\n", "enabled\n"), true, true},
    {"UsbDisplayCounts", connector("card2-USB-1", "connected\n", "enabled\n"), true, true},
    {"OtherNamesAreNotConnectors",
     connector("card0", "connected\n", "enabled\n") +
         connector("renderD128", "connected\n", "enabled\n") +
         connector("DP-1", "connected\n", "enabled\n") +
         connector("card0-DP-1x", "connected\n", "enabled\n") +
         connector("cardX-DP-1", "connected\n", "enabled\n"),
     false, false},
    {"FilesWithoutLineBreakCount", connector("card0-DP-1", "connected", "enabled"), true, true},
    {"CarriageReturnDoesNotCount", connector("card0-DP-1", "connected\r\n", "enabled\r\n"), false,
     false},
    {"EnabledWithCarriageReturnDoesNotCount", connector("card0-DP-1", "connected\n", "enabled\r\n"),
     true, false},
    {"TrailingBlankDoesNotCount", connector("card0-DP-1", "connected \n", "enabled\n"), false,
     false},
    {"CaseMatters", connector("card0-DP-1", "Connected\n", "Enabled\n"), false, false},
    {"OnlyTheFirstLineCounts", connector("card0-DP-1", "disconnected\nconnected\n", "enabled\n"),
     false, false},
    {"NulInTheFirstLineDoesNotCount",
     connector("card0-DP-1", "connected" + NUL + "\n", "enabled\n") +
         connector("card0-DP-2", NUL + "connected\n", "enabled\n"),
     false, false},
    {"NulInEnabledDoesNotCount", connector("card0-DP-1", "connected\n", "enabled" + NUL + "\n"),
     true, false},
    {"NulAfterTheFirstLineChangesNothing",
     connector("card0-DP-1", "connected\n" + NUL + NUL, "enabled\n" + NUL), true, true},
    {"EmptyFilesCountForNothing", connector("card0-DP-1", "", ""), false, false},
    {"StatusFifoIsSkippedWithoutBlocking",
     std::vector<Entry>{fifo("card0-DP-1/status"), file("card0-DP-1/enabled", "enabled\n")} +
         connector("card0-DP-2", "disconnected\n", "disabled\n"),
     false, false},
    {"StatusFifoDoesNotHideAnotherConnector",
     std::vector<Entry>{fifo("card0-DP-1/status")} +
         connector("card0-HDMI-A-1", "connected\n", "enabled\n"),
     true, true},
    {"EnabledFifoIsSkippedWithoutBlocking",
     std::vector<Entry>{file("card0-DP-1/status", "connected\n"), fifo("card0-DP-1/enabled")}, true,
     false},
    {"StatusDirectoryIsSkipped",
     std::vector<Entry>{dir("card0-DP-1/status"), file("card0-DP-1/enabled", "enabled\n")}, false,
     false},
    {"StatusMissing", std::vector<Entry>{file("card0-DP-1/enabled", "enabled\n")}, false, false},
    {"EnabledMissing", std::vector<Entry>{file("card0-DP-1/status", "connected\n")}, true, false},
    {"ConnectorThatIsAFile", std::vector<Entry>{file("card0-DP-1", "connected\n")}, false, false},
    {"DanglingSymlinkIsSkipped",
     std::vector<Entry>{link("card0-DP-1", "../../devices/nowhere/card0-DP-1")}, false, false},
    {"SymlinkToConnectorIsFollowed",
     std::vector<Entry>{file("../../devices/pci/drm/card0/card0-DP-1/status", "connected\n"),
                        file("../../devices/pci/drm/card0/card0-DP-1/enabled", "enabled\n"),
                        link("card0-DP-1", "../../devices/pci/drm/card0/card0-DP-1")},
     true, true},
};

class DrmRead : public testing::TestWithParam<TreeCase> {};

TEST_P(DrmRead, Rules) {
    const TreeCase& c = GetParam();
    TempDir tmp;
    ASSERT_TRUE(make_tree(tmp, DRM, c.entries));
    const DisplayOutputs outputs = read_quietly(tmp.path());
    EXPECT_EQ(outputs.external_connected, c.external_connected);
    EXPECT_EQ(outputs.external_shown, c.external_shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrmRead, testing::ValuesIn(TREE_CASES),
                         [](const testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.name);
                         });

struct MachineCase {
    const char* machine;
    bool external_connected;
    bool external_shown;
};

class DrmMachine : public testing::TestWithParam<MachineCase> {};

// Each recorded tree twice: as it is in the repository, and with every entry
// a symbolic link into a devices directory, as sysfs shows it.
TEST_P(DrmMachine, Answers) {
    const MachineCase& c = GetParam();
    const std::string source = FIXTURES + "/drm/" + c.machine;

    TempDir plain;
    plain.copy(source, DRM);
    DisplayOutputs outputs = read_quietly(plain.path());
    EXPECT_EQ(outputs.external_connected, c.external_connected) << "plain directories";
    EXPECT_EQ(outputs.external_shown, c.external_shown) << "plain directories";

    TempDir linked;
    linked.make_dir(DRM);
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        linked.copy(entry.path().string(), "sys/devices/drm/" + name);
        linked.symlink("../../devices/drm/" + name, DRM + name);
    }
    outputs = read_quietly(linked.path());
    EXPECT_EQ(outputs.external_connected, c.external_connected) << "symbolic links";
    EXPECT_EQ(outputs.external_shown, c.external_shown) << "symbolic links";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DrmMachine,
                         testing::Values(MachineCase{"steam-deck-handheld", false, false},
                                         MachineCase{"steam-deck-docked-dp-mst", true, true},
                                         MachineCase{"steam-deck-usb-c-hub-monitor", true, true},
                                         MachineCase{"steam-deck-desktop-mode-both-screens", true,
                                                     true},
                                         MachineCase{"laptop-hdmi-monitor", true, true},
                                         MachineCase{"desktop", true, true}),
                         [](const testing::TestParamInfo<MachineCase>& info) {
                             std::string name = info.param.machine;
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

TEST(DrmReadRoot, NoDrmDirectory) {
    TempDir tmp;
    const DisplayOutputs outputs = read_quietly(tmp.path());
    EXPECT_FALSE(outputs.external_connected);
    EXPECT_FALSE(outputs.external_shown);
}

TEST(DrmReadRoot, DrmIsAFile) {
    TempDir tmp;
    tmp.write("sys/class/drm", "card0-DP-1\n");
    const DisplayOutputs outputs = read_quietly(tmp.path());
    EXPECT_FALSE(outputs.external_connected);
}

// A listing longer than one read of the directory: the one connected
// connector counts wherever it comes in the listing.
TEST(DrmReadRoot, ManyConnectors) {
    TempDir tmp;
    for (int n = 1; n <= 400; ++n) {
        const std::string name = DRM + "card0-DP-" + std::to_string(n);
        const bool on = n == 257;
        tmp.write(name + "/status", on ? "connected\n" : "disconnected\n");
        tmp.write(name + "/enabled", on ? "enabled\n" : "disabled\n");
    }
    const DisplayOutputs outputs = read_quietly(tmp.path());
    EXPECT_TRUE(outputs.external_connected);
    EXPECT_TRUE(outputs.external_shown);
}

// Large files are read to their first line break; one without any is one
// long line, which is not a status word.
TEST(DrmReadRoot, HugeStatusFiles) {
    const std::string filler(16 * 1024 * 1024, 'x');
    TempDir tmp;
    tmp.write(DRM + "card0-DP-1/status", filler);
    tmp.write(DRM + "card0-DP-1/enabled", "enabled\n");
    DisplayOutputs outputs = read_quietly(tmp.path());
    EXPECT_FALSE(outputs.external_connected);

    tmp.write(DRM + "card0-DP-1/status", "connected\n" + filler);
    tmp.write(DRM + "card0-DP-1/enabled", "enabled\n" + filler);
    outputs = read_quietly(tmp.path());
    EXPECT_TRUE(outputs.external_connected);
    EXPECT_TRUE(outputs.external_shown);
}

}  // namespace
