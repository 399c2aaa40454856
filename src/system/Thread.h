#pragma once

#ifdef _WIN32
#include <cstdint>
#include <functional>
#else
#include <thread>
#endif

namespace CorvaneLib {

#ifdef _WIN32
// A thread that runs one body, as much of std::thread as the library uses.
// On Windows its own (win32/Thread.cpp), since MinGW's std::thread is built
// on winpthreads, whose imports (SetThreadContext, SuspendThread,
// OpenProcess, SetSystemTime) an anti-cheat's allow-list questions.
class Thread {
public:
    Thread() = default;
    // Starts `body` on a new thread. Throws std::system_error when no thread
    // can be had, std::bad_alloc when out of memory.
    explicit Thread(std::function<void()> body);
    // As std::thread: destroying or assigning over a thread that was not
    // joined ends the process.
    ~Thread();
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool joinable() const { return handle_ != 0; }
    // Waits until the body has returned.
    void join();

private:
    std::uintptr_t handle_ = 0;  // the thread's HANDLE
};
#else
using Thread = std::thread;
#endif

}  // namespace CorvaneLib
