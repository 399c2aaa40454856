/*
 * Wraps a Win32 event as a stop flag: give() sets it, and wait_for() sleeps until then or until
 * its time runs out.
 */
#include "system/StopSignal.h"

#include "system/win32/WindowsApi.h"

namespace CorvaneLib {

namespace {

HANDLE event_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// A manual-reset event: once set, every wait after returns at once.
StopSignal::StopSignal()
    : handle_(reinterpret_cast<std::intptr_t>(::CreateEventW(nullptr, TRUE, FALSE, nullptr))) {}

StopSignal::~StopSignal() {
    if (ready()) ::CloseHandle(event_of(handle_));
}

bool StopSignal::ready() const { return handle_ != 0; }

bool StopSignal::wait_for(std::int64_t ms) {
    // Clamped so that a large count neither wraps in the DWORD nor becomes INFINITE (0xffffffff);
    // -5 becomes 0, which only polls.
    const DWORD wait = ms <= 0 ? 0 : ms >= 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(ms);
    return ::WaitForSingleObject(event_of(handle_), wait) == WAIT_OBJECT_0;
}

void StopSignal::give() { ::SetEvent(event_of(handle_)); }

}  // namespace CorvaneLib
