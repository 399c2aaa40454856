#pragma once

#include "FDockSignals.h"

namespace CorvaneLib {

class IPlatformUtilities;

// Whether `platform` is the object IPlatformUtilities::GetInstance() made:
// one of the library's own classes, whose records are new in each call and
// held by nobody else (so they may be moved to the caller), and whose device
// detection may take System::cpu_for_detection(). A host's own platform
// class may keep the records it returns, and is asked as always.
bool is_library_platform(const IPlatformUtilities& platform);

// Whether CV_Init() has set the platform up: the queries answer only then.
bool library_initialised();

// The platform object CV_Init() set up, or null before it.
IPlatformUtilities* initialised_platform();

// Asks `platform` for its device and then each dock criterion once, in
// order (DockCriteria.h), and fills `signals` with the answers and the
// judgement is_docked() would make on them. Every console text of the
// queries is dropped.
void read_dock_signals(IPlatformUtilities& platform, FDockSignals& signals);

}  // namespace CorvaneLib
