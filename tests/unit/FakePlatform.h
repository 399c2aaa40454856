#pragma once

#include <memory>
#include <string>
#include <vector>

#include "IPlatformUtilities.h"

// A platform whose raw answers the test chooses, counting how often each is
// asked. Records are handed out as fresh copies, as a real platform does, so
// the detection logic may change them without touching the test's values.
class FakePlatform : public CorvaneLib::IPlatformUtilities {
public:
    // Answers; an empty record means "not available".
    std::shared_ptr<CorvaneLib::FCPUInfo> cpu;
    std::shared_ptr<CorvaneLib::FBattery> battery;
    std::shared_ptr<CorvaneLib::FOSVerInfo> os;
    bool linux_answer = true;
    bool device_missing = false;  // get_device() gives nothing
    bool monitor = false;
    bool native_resolution = false;
    bool keyboard = false;
    bool mouse = false;
    bool controller = false;

    // Call counts.
    int cpu_calls = 0;
    int battery_calls = 0;
    int os_calls = 0;
    int monitor_calls = 0;
    int native_resolution_calls = 0;
    int keyboard_calls = 0;
    int mouse_calls = 0;
    int controller_calls = 0;
    std::vector<std::string> asked;  // the queries above, in the order they were asked

    int criterion_calls() const {
        return monitor_calls + native_resolution_calls + keyboard_calls + mouse_calls +
               controller_calls;
    }
    int record_calls() const { return cpu_calls + battery_calls + os_calls; }

    bool is_linux() override { return linux_answer; }

    std::shared_ptr<CorvaneLib::FDevice> get_device() override {
        if (device_missing) return nullptr;
        return IPlatformUtilities::get_device();
    }

    std::shared_ptr<CorvaneLib::FCPUInfo> get_cpu_info() override {
        ++cpu_calls;
        asked.push_back("get_cpu_info");
        return cpu ? std::make_shared<CorvaneLib::FCPUInfo>(*cpu) : nullptr;
    }
    std::shared_ptr<CorvaneLib::FBattery> get_battery_status() override {
        ++battery_calls;
        asked.push_back("get_battery_status");
        return battery ? std::make_shared<CorvaneLib::FBattery>(*battery) : nullptr;
    }
    std::shared_ptr<CorvaneLib::FOSVerInfo> get_os_version() override {
        ++os_calls;
        asked.push_back("get_os_version");
        return os ? std::make_shared<CorvaneLib::FOSVerInfo>(*os) : nullptr;
    }
    bool get_is_external_monitor_connected() override {
        ++monitor_calls;
        asked.push_back("get_is_external_monitor_connected");
        return monitor;
    }
    bool get_keyboard_detected() override {
        ++keyboard_calls;
        asked.push_back("get_keyboard_detected");
        return keyboard;
    }
    bool get_mouse_detected() override {
        ++mouse_calls;
        asked.push_back("get_mouse_detected");
        return mouse;
    }
    bool get_external_controller_detected() override {
        ++controller_calls;
        asked.push_back("get_external_controller_detected");
        return controller;
    }
    bool get_is_steam_deck_native_resolution() override {
        ++native_resolution_calls;
        asked.push_back("get_is_steam_deck_native_resolution");
        return native_resolution;
    }

    // Helpers to set the answers.
    void set_cpu_model(const char* model_name) {
        cpu = std::make_shared<CorvaneLib::FCPUInfo>();
        cpu->vendor_id = "AuthenticAMD";
        cpu->model_name = model_name;
    }
    void set_battery(bool present, bool on_ac) {
        battery = std::make_shared<CorvaneLib::FBattery>();
        battery->has_battery = present;
        battery->is_connected_to_ac = on_ac;
        battery->battery_percent = present ? 50 : 0;
    }
    void set_os(const char* name, const char* variant_id) {
        os = std::make_shared<CorvaneLib::FOSVerInfo>();
        os->name = name;
        os->variant_id = variant_id;
    }
};
