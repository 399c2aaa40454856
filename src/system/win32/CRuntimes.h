#pragma once

namespace CorvaneLib {

// The C runtimes that a host may write its console text through, besides
// the library's own msvcrt.dll: an MSVC-built game's Universal CRT
// (ucrtbase.dll) or the runtime of an older MSVC (msvcr80.dll to
// msvcr120.dll), and their debug builds.
namespace CRuntimes {

// Flushes the standard output (`out`) or standard error stream of each of
// those runtimes that is loaded in the process, through its own fflush, so
// that text the host gave it comes out before the library's next bytes on
// that descriptor. No runtime is loaded by this: those not loaded are
// passed over. A runtime linked into the game's executable (MSVC's /MT)
// is not a DLL of its own, and cannot be found.
void flush_loaded(bool out);

}  // namespace CRuntimes

}  // namespace CorvaneLib
