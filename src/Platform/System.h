#pragma once

#include <memory>
#include <string_view>

#include "CorvaneConsole.h"
#include "FCPUInfo.h"
#include "IPlatformUtilities.h"
#include "Platform/HardwareReader.h"

namespace CorvaneLib {

// What differs between the operating systems the library is built for,
// besides file access (FileReader.h): one implementation per system, chosen
// when the library is built (Posix/System.cpp for Linux, Win32/System.cpp for
// Windows, listed in src/Sources.cmake). Everything above it is the same code.
namespace System {

// Whether the process runs under Wine (Proton included). Computed on the
// first call, then fixed; safe from any number of threads. Always false in
// the Linux build: Wine never loads a Linux library.
bool wine_present();

// The root below which the Linux machine's files are read: "" on Linux;
// under Wine "\\?\unix" (Wine's own way to a Unix path, which needs no
// drive letter), else "Z:" (the drive a Wine prefix maps to "/", which
// players and per-game prefixes may remove), whichever first reaches
// /proc/cpuinfo as a file on a disk; null on Windows itself, and under a
// Wine that reaches neither (a sandbox that hides the files): the native
// Windows path answers there. Chosen on the first call, then fixed; safe
// from any number of threads.
const char* linux_files_root();

// The platform object IPlatformUtilities::GetInstance() makes, once:
// LinuxUtilities, whose readers reach the Linux machine's files below
// path_prefix(), where linux_files_root() is not null; elsewhere the native
// Windows class.
std::shared_ptr<IPlatformUtilities> make_platform();

// The processor record that Steam Deck detection needs from `platform`, the
// object make_platform() made: the model name is enough, and the flag words
// (the costly part) may be left out. Prints what get_cpu_info() prints.
std::shared_ptr<FCPUInfo> cpu_for_detection(IPlatformUtilities& platform);

// Whether the processor record of the object make_platform() made is
// CpuInfoReader::read(path_prefix()): wherever linux_files_root() is not null.
bool cpu_from_file();

// The facts of the hardware record (Hardware.h): on Linux, and on Windows
// under Wine, HardwareReader::read(path_prefix()); on Windows itself, from
// the firmware's SMBIOS tables, the Raw Input devices and the display
// paths. `platform` is the object make_platform() made. Prints nothing.
HardwareFacts hardware_facts(IPlatformUtilities& platform);

// The console's default way, without a sink: flushes the C stream (stdout or
// stderr) when it may hold bytes, then writes `text` whole to its file
// descriptor (1 or 2). errno is left as it may be changed.
void write_to_stream(EConsoleStream stream, std::string_view text);

// The lock around the console's sink: shared while a text is delivered,
// exclusive while the sink is changed. Writers are preferred, so that
// threads querying without pause cannot keep a change waiting. Usable from
// the first static initializer to the last destructor; the lock calls
// return false when the lock could not be taken.
bool lock_sink_shared();
void unlock_sink_shared();
bool lock_sink_exclusive();
void unlock_sink_exclusive();

}  // namespace System

}  // namespace CorvaneLib
