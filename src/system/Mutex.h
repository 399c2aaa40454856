#pragma once

#include <mutex>  // std::lock_guard and std::unique_lock, for either Mutex

namespace CorvaneLib {

#ifdef _WIN32
// A lock of a few shared values. On Windows a slim reader/writer lock
// (win32/Mutex.cpp), since MinGW's std::mutex is built on winpthreads, whose
// imports (SetThreadContext, SuspendThread, OpenProcess, SetSystemTime) an
// anti-cheat's allow-list questions. It holds no handle and needs no set-up,
// so a global one is ready before any constructor runs.
class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();

private:
    void* lock_ = nullptr;  // an SRWLOCK: one pointer, 0 when free (SRWLOCK_INIT)
};
#else
using Mutex = std::mutex;
#endif

}  // namespace CorvaneLib
