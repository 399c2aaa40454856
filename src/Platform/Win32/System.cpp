// The Windows side of System.h.
#include "Platform/System.h"

#include <io.h>

#include <cstdio>

#include "Platform/CpuInfoReader.h"
#include "Platform/LinuxUtilities.h"
#include "Platform/PathPrefix.h"
#include "Platform/Win32/NativePlatform.h"
#include "Platform/Win32/WindowsApi.h"
#include "Platform/WineUtilities.h"

namespace CorvaneLib {

namespace {

// A plain object, statically initialised: usable from the first static
// initializer to the last destructor. A slim reader/writer lock does not
// let a stream of readers starve a writer.
SRWLOCK sink_lock = SRWLOCK_INIT;

// Through the C runtime's descriptor, as the host's printf writes: its text
// mode turns "\n" into "\r\n" for both alike.
void write_all(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const unsigned chunk = left > 0x10000000 ? 0x10000000u : static_cast<unsigned>(left);
        const int written = _write(fd, data, chunk);
        if (written <= 0) return;  // a closed or broken stream: the text is dropped
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

namespace System {

std::shared_ptr<IPlatformUtilities> make_platform() {
    // Under Wine the machine is Linux: its files are read through "Z:".
    if (WineUtilities::is_wine_present()) return std::make_shared<LinuxUtilities>();
    return make_native_platform();
}

std::shared_ptr<FCPUInfo> cpu_for_detection(IPlatformUtilities& platform) {
    if (WineUtilities::is_wine_present()) {
        return CpuInfoReader::read(path_prefix(), CpuInfoReader::Flags::LEFT_OUT);
    }
    return native_cpu_for_detection(platform);
}

// As the platform object make_platform() chose: the Linux files under Wine,
// Windows' own calls elsewhere.
HardwareFacts hardware_facts(IPlatformUtilities& platform) {
    if (dynamic_cast<LinuxUtilities*>(&platform) != nullptr) {
        return HardwareReader::read(path_prefix());
    }
    return native_hardware_facts(platform);
}

bool cpu_from_file() { return WineUtilities::is_wine_present(); }

// The C runtime keeps no count of a stream's waiting bytes for us to ask:
// the stream is always flushed, which costs nothing when it holds none.
void write_to_stream(EConsoleStream stream, std::string_view text) {
    const bool out = stream == EConsoleStream::OUT;
    std::fflush(out ? stdout : stderr);
    write_all(out ? 1 : 2, text);
}

bool lock_sink_shared() {
    AcquireSRWLockShared(&sink_lock);
    return true;
}
void unlock_sink_shared() { ReleaseSRWLockShared(&sink_lock); }
bool lock_sink_exclusive() {
    AcquireSRWLockExclusive(&sink_lock);
    return true;
}
void unlock_sink_exclusive() { ReleaseSRWLockExclusive(&sink_lock); }

}  // namespace System

}  // namespace CorvaneLib
