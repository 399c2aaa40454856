// Stands in for the native Windows platform until its class is built: an
// object that answers nothing.
#include "Platform/UnixUtilities.h"
#include "Platform/Win32/NativePlatform.h"

namespace CorvaneLib {

std::shared_ptr<IPlatformUtilities> make_native_platform() {
    return std::make_shared<UnixUtilities>();
}

std::shared_ptr<FCPUInfo> native_cpu_for_detection(IPlatformUtilities& platform) {
    return platform.get_cpu_info();
}

}  // namespace CorvaneLib
