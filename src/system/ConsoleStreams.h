#pragma once

#include <string_view>

#include "CorvaneConsole.h"

namespace CorvaneLib {

// The console's way to the process's standard streams, one implementation
// per operating system (linux/ConsoleStreams.cpp, win32/ConsoleStreams.cpp).
namespace ConsoleStreams {

// The console's default way, without a sink: flushes the C stream (stdout or
// stderr) when it may hold bytes, then writes `text` whole to its file
// descriptor (1 or 2). errno is left as it may be changed.
void write(EConsoleStream stream, std::string_view text);

// The lock around the console's sink: shared while a text is delivered,
// exclusive while the sink is changed. Writers are preferred, so that
// threads querying without pause cannot keep a change waiting. Usable from
// the first static initializer to the last destructor; the lock calls
// return false when the lock could not be taken.
bool lock_sink_shared();
void unlock_sink_shared();
bool lock_sink_exclusive();
void unlock_sink_exclusive();

}  // namespace ConsoleStreams

}  // namespace CorvaneLib
