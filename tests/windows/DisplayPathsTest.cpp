// QueryDisplayConfig's paths judged like the kernel's display connectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/DisplayPaths.h"

using CorvaneLib::DisplayOutputs;
using CorvaneLib::DisplayPath;
using CorvaneLib::DisplayPathDecoder;

namespace {

DisplayPath path(std::uint32_t technology, bool available, bool active) {
    DisplayPath p;
    p.output_technology = technology;
    p.target_available = available;
    p.active = active;
    return p;
}

struct MachineCase {
    const char* label;
    std::vector<DisplayPath> paths;
    bool external_connected;
    bool external_shown;
};

class DisplayMachineTest : public testing::TestWithParam<MachineCase> {};

TEST_P(DisplayMachineTest, Judges) {
    const MachineCase& c = GetParam();
    const DisplayOutputs outputs = DisplayPathDecoder::judge(c.paths);
    EXPECT_EQ(outputs.external_connected, c.external_connected);
    EXPECT_EQ(outputs.external_shown, c.external_shown);
}

// QDC_ALL_PATHS lists each source with each target: a target shows up once
// per source, active on at most one of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayMachineTest,
    testing::Values(
        // A Steam Deck in the hand: its panel, and the dock's outputs empty.
        MachineCase{
            "DeckHandheld",
            {path(DisplayPath::INTERNAL, true, true), path(DisplayPath::INTERNAL, true, false),
             path(DisplayPath::DISPLAYPORT_EXTERNAL, false, false),
             path(DisplayPath::HDMI, false, false)},
            false,
            false},
        // Docked with a television shown on (panel off or mirrored).
        MachineCase{"DeckDockedShown",
                    {path(DisplayPath::DISPLAYPORT_EMBEDDED, true, false),
                     path(DisplayPath::HDMI, true, true), path(DisplayPath::HDMI, true, false)},
                    true,
                    true},
        // A screen plugged in but not used (the panel alone shows).
        MachineCase{"ConnectedNotShown",
                    {path(DisplayPath::INTERNAL, true, true),
                     path(DisplayPath::DISPLAYPORT_EXTERNAL, true, false)},
                    true,
                    false},
        MachineCase{"UsbDisplayAdapter",
                    {path(DisplayPath::INTERNAL, true, true),
                     path(DisplayPath::INDIRECT_WIRED, true, true)},
                    true,
                    true},
        // A path marked active to an empty target is no screen.
        MachineCase{"ActiveWithoutScreen", {path(DisplayPath::HDMI, false, true)}, false, false},
        // Built-in panels and virtual displays, all shown.
        MachineCase{
            "PanelsAndVirtualDisplays",
            {path(DisplayPath::LVDS, true, true), path(DisplayPath::UDI_EMBEDDED, true, true),
             path(DisplayPath::OTHER, true, true), path(DisplayPath::INDIRECT_VIRTUAL, true, true),
             path(7, true, true), path(19, true, true)},
            false,
            false},
        MachineCase{"NoPaths", {}, false, false}),
    [](const testing::TestParamInfo<MachineCase>& info) { return std::string(info.param.label); });

TEST(DisplayPathsTest, ExternalTechnologies) {
    for (std::uint32_t technology :
         {DisplayPath::HD15, DisplayPath::SVIDEO, DisplayPath::COMPOSITE_VIDEO,
          DisplayPath::COMPONENT_VIDEO, DisplayPath::DVI, DisplayPath::HDMI, DisplayPath::D_JPN,
          DisplayPath::SDI, DisplayPath::DISPLAYPORT_EXTERNAL, DisplayPath::UDI_EXTERNAL,
          DisplayPath::SDTV_DONGLE, DisplayPath::MIRACAST, DisplayPath::INDIRECT_WIRED,
          DisplayPath::DISPLAYPORT_USB_TUNNEL}) {
        EXPECT_TRUE(DisplayPathDecoder::is_external(technology)) << technology;
    }
    for (std::uint32_t technology :
         {DisplayPath::OTHER, DisplayPath::LVDS, DisplayPath::DISPLAYPORT_EMBEDDED,
          DisplayPath::UDI_EMBEDDED, DisplayPath::INDIRECT_VIRTUAL, DisplayPath::INTERNAL, 7u, 19u,
          0x80000001u}) {
        EXPECT_FALSE(DisplayPathDecoder::is_external(technology)) << technology;
    }
}

}  // namespace
