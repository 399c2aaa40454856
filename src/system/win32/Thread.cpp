/*
 * Runs a std::function on a new C runtime thread and keeps the thread's handle until join() has
 * waited for it and closed it. Both join() and a move leave 0 in the handle they took from.
 * Destroying a Thread that is still joinable, or assigning over it, ends the process.
 */
#include "system/Thread.h"

#include <process.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "system/win32/WindowsApi.h"

namespace CorvaneLib {

namespace {

using Body = std::function<void()>;

// noexcept: a body that throws ends the process, as with std::thread.
unsigned __stdcall run_body(void* context) noexcept {
    std::unique_ptr<Body> body(static_cast<Body*>(context));
    (*body)();
    return 0;
}

HANDLE handle_of(std::uintptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// _beginthreadex, not CreateThread: the body uses the C runtime.
Thread::Thread(std::function<void()> body) {
    auto owned = std::make_unique<Body>(std::move(body));
    // `owned` keeps the body until the start has succeeded: a failed start frees it as the
    // exception leaves, a started thread frees it in run_body.
    const std::uintptr_t handle = ::_beginthreadex(nullptr, 0, run_body, owned.get(), 0, nullptr);
    if (handle == 0) throw std::system_error(errno, std::generic_category());
    owned.release();  // the thread's now
    handle_ = handle;
}

Thread::~Thread() {
    if (joinable()) std::terminate();
}

Thread::Thread(Thread&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (joinable()) std::terminate();
    handle_ = std::exchange(other.handle_, 0);
    return *this;
}

void Thread::join() {
    if (!joinable()) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    ::WaitForSingleObject(handle_of(handle_), INFINITE);
    ::CloseHandle(handle_of(handle_));
    handle_ = 0;
}

}  // namespace CorvaneLib
