// The native Windows platform that Win32/System.cpp makes where Wine is not.
#include "Platform/Win32/NativePlatform.h"

#include "Platform/Win32/Win32System.h"
#include "Platform/Windows/WindowsUtilities.h"

namespace CorvaneLib {

std::shared_ptr<IPlatformUtilities> make_native_platform() {
    return std::make_shared<WindowsUtilities>(win32_system());
}

// CPUID answers in microseconds, flags and all: there is nothing to leave out.
std::shared_ptr<FCPUInfo> native_cpu_for_detection(IPlatformUtilities& platform) {
    return platform.get_cpu_info();
}

// `platform` is the WindowsUtilities that make_native_platform() made.
HardwareFacts native_hardware_facts(IPlatformUtilities& platform) {
    auto* windows = dynamic_cast<WindowsUtilities*>(&platform);
    return windows != nullptr ? windows->hardware_facts() : HardwareFacts();
}

}  // namespace CorvaneLib
