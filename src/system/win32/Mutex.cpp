/*
 * Keeps an SRWLOCK inside the pointer-sized lock_ and takes it in exclusive mode; a thread that
 * locks twice without unlocking deadlocks.
 */
#include "system/Mutex.h"

#include "system/win32/WindowsApi.h"

namespace CorvaneLib {

static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");

namespace {

PSRWLOCK srw_lock(void** lock) { return reinterpret_cast<PSRWLOCK>(lock); }

}  // namespace

void Mutex::lock() { ::AcquireSRWLockExclusive(srw_lock(&lock_)); }

void Mutex::unlock() { ::ReleaseSRWLockExclusive(srw_lock(&lock_)); }

}  // namespace CorvaneLib
