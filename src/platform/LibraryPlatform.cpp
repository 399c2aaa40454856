#include "platform/LibraryPlatform.h"

#include <atomic>

namespace CorvaneLib {

namespace {
// The object GetInstance() made and its LibraryPlatform side, for
// library_part() without a lock. Set once, before the object is handed out.
std::atomic<const IPlatformUtilities*> made{nullptr};
LibraryPlatform* made_own = nullptr;
}  // namespace

void set_library_platform(const IPlatformUtilities* platform, LibraryPlatform* own) {
    made_own = own;
    made.store(platform, std::memory_order_release);
}

std::string answered_by_root(const char* linux_root) {
    if (linux_root == nullptr) return "windows";
    return *linux_root == '\0' ? "linux" : std::string("linux via ") + linux_root;
}

LibraryPlatform* library_part(const IPlatformUtilities& platform) {
    return &platform == made.load(std::memory_order_acquire) ? made_own : nullptr;
}

}  // namespace CorvaneLib
