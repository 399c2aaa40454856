// The Windows side of System.h.
#include "Platform/System.h"

#include <io.h>

#include <cstdio>

#include "Platform/CpuInfoReader.h"
#include "Platform/FileReader.h"
#include "Platform/LinuxUtilities.h"
#include "Platform/PathPrefix.h"
#include "Platform/Win32/CRuntimes.h"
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

// Under Wine, the first root through which /proc/cpuinfo reads as a file on
// a disk (a sandbox may mask it with a device), or null. "\\?\unix" first:
// it needs no drive mapping, and its opens cost a little less than Z:'s
// (scripts/bench-wine.sh compares the two).
const char* find_linux_files_root() {
    if (!WineUtilities::is_wine_present()) return nullptr;
    FileReader probe;
    for (const char* root : {"\\\\?\\unix", "Z:"}) {
        if (probe.read(std::string(root) + "/proc/cpuinfo", true)) return root;
    }
    return nullptr;
}

}  // namespace

namespace System {

const char* linux_files_root() {
    static const char* const root = find_linux_files_root();
    return root;
}

std::shared_ptr<IPlatformUtilities> make_platform() {
    // Under Wine the machine is Linux, when its files can be reached.
    if (linux_files_root() != nullptr) return std::make_shared<LinuxUtilities>();
    return make_native_platform();
}

std::shared_ptr<FCPUInfo> cpu_for_detection(IPlatformUtilities& platform) {
    if (linux_files_root() != nullptr) {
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

bool cpu_from_file() { return linux_files_root() != nullptr; }

// The C runtime keeps no count of a stream's waiting bytes for us to ask:
// the stream is always flushed, which costs nothing when it holds none. The
// library's own runtime (msvcrt, which a MinGW host shares), then every
// other C runtime loaded in the process (an MSVC-built game's ucrtbase).
void write_to_stream(EConsoleStream stream, std::string_view text) {
    const bool out = stream == EConsoleStream::OUT;
    std::fflush(out ? stdout : stderr);
    CRuntimes::flush_loaded(out);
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
