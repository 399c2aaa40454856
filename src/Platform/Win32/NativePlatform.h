#pragma once

#include <memory>

#include "FCPUInfo.h"
#include "IPlatformUtilities.h"
#include "Platform/HardwareReader.h"

namespace CorvaneLib {

// The native Windows platform: the one Win32/System.cpp makes on Windows
// itself, when Wine is not present. Its records are new in each call and
// held by nobody else (they are moved to the caller). It lives in its own
// files under Platform/Win32/, listed in CORVANE_WIN32_SOURCES
// (src/Sources.cmake).

// A new native Windows platform object.
std::shared_ptr<IPlatformUtilities> make_native_platform();

// The processor record for Steam Deck detection from `platform`, an object
// make_native_platform() made: the model name is enough, the flag words may
// be left out; prints what get_cpu_info() prints.
std::shared_ptr<FCPUInfo> native_cpu_for_detection(IPlatformUtilities& platform);

// The hardware record's facts on Windows itself, from `platform`, an object
// make_native_platform() made.
HardwareFacts native_hardware_facts(IPlatformUtilities& platform);

}  // namespace CorvaneLib
