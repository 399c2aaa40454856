// A small host: initialises the library, asks every query and prints the answers.
#include <cstdio>
#include <memory>

#include "CorvaneLib.h"

using namespace CorvaneLib;

int main() {
    if (!CV_Init()) return 1;
    std::printf("version: %s\n", version::ToString().c_str());
    std::printf("linux: %d, wine: %d\n", get_is_linux(), get_is_wine());

    std::unique_ptr<FDevice> device(get_device_info());
    if (device) {
        std::printf("device: platform %d, class %d, steam deck model %d\n",
                    static_cast<int>(device->platform), static_cast<int>(device->device),
                    static_cast<int>(device->steam_deck_model));
    }
    std::printf("docked: %d\n", get_is_docked());

    std::unique_ptr<FBattery> battery(get_battery_status());
    if (battery) {
        std::printf("battery: present %d, on AC %d, %d%%\n", battery->has_battery,
                    battery->is_connected_to_ac, battery->battery_percent);
    }
    std::unique_ptr<FCPUInfo> cpu(get_cpu_info());
    if (cpu) {
        std::printf("cpu: %s / %s, %d cores, %d logical, %zu flags\n", cpu->vendor_id.c_str(),
                    cpu->model_name.c_str(), cpu->physical_cores, cpu->logical_cores,
                    cpu->flags.size());
    }
    std::unique_ptr<FOSVerInfo> os(get_os_version());
    if (os) {
        std::printf("os: %s (%s) %s, version %d\n", os->pretty_name.c_str(), os->id.c_str(),
                    os->version_id.c_str(), os->version);
    }
    return 0;
}
