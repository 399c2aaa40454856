// Which kernel device events concern the dock: the SUBSYSTEM key of a
// uevent message, as the netlink socket hands it over.
#include <gtest/gtest.h>

#include <string>

#include "system/UeventMessage.h"

using CorvaneLib::UeventMessage;

namespace {

struct EventCase {
    const char* label;
    std::string message;  // NUL bytes between the texts, as the kernel sends them
    bool concerns_dock;
};

// A whole event around `subsystem_text`, as the kernel sends it.
std::string event(const std::string& subsystem_text) {
    std::string message = std::string("change@/devices/x\0ACTION=change\0DEVPATH=/devices/x\0", 51);
    message += subsystem_text;
    message += '\0';
    message += std::string("SEQNUM=17\0", 10);
    return message;
}

class UeventRule : public testing::TestWithParam<EventCase> {};

TEST_P(UeventRule, ConcernsDockBySubsystem) {
    EXPECT_EQ(UeventMessage::concerns_dock(GetParam().message), GetParam().concerns_dock);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UeventRule,
    testing::Values(EventCase{"DrmHotplug", event("SUBSYSTEM=drm"), true},
                    EventCase{"PowerSupply", event("SUBSYSTEM=power_supply"), true},
                    EventCase{"Input", event("SUBSYSTEM=input"), true},
                    EventCase{"Net", event("SUBSYSTEM=net"), false},
                    EventCase{"Usb", event("SUBSYSTEM=usb"), false},
                    EventCase{"LongerName", event("SUBSYSTEM=drm_dp_aux_dev"), false},
                    EventCase{"ShorterName", event("SUBSYSTEM=inpu"), false},
                    EventCase{"CapitalLetters", event("SUBSYSTEM=DRM"), false},
                    EventCase{"Empty", event("SUBSYSTEM="), false},
                    EventCase{"OtherKeyEndingInSubsystem", event("PARENT_SUBSYSTEM=drm"), false},
                    EventCase{"ValueWithTrailingBlank", event("SUBSYSTEM=drm "), false},
                    // Only the first SUBSYSTEM counts: a value cannot smuggle in a second.
                    EventCase{"SecondSubsystemIgnored",
                              event(std::string("SUBSYSTEM=net\0SUBSYSTEM=drm", 27)), false},
                    EventCase{"NoSubsystem", std::string("add@/devices/x\0ACTION=add\0", 26),
                              false},
                    EventCase{"HeaderOnly", "remove@/devices/virtual/input/input9", false},
                    EventCase{"NothingAtAll", "", false},
                    // The last text needs no NUL after it.
                    EventCase{"LastTextUnterminated",
                              std::string("add@/d\0ACTION=add\0SUBSYSTEM=input", 33), true},
                    EventCase{"OnlyNulBytes", std::string(16, '\0'), false}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.label); });

}  // namespace
