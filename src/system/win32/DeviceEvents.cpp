#include "system/DeviceEvents.h"

namespace CorvaneLib {

// Windows has no uevent broadcast (nor has Wine's Windows side): a watch
// reads again by the clock instead, and has no descriptor.
DeviceEvents DeviceEvents::open() { return DeviceEvents(); }

DeviceEvents DeviceEvents::adopt(int, Reach) { return DeviceEvents(); }

DeviceEvents::DeviceEvents(int, Reach) {}

DeviceEvents::DeviceEvents(DeviceEvents&&) noexcept {}

DeviceEvents& DeviceEvents::operator=(DeviceEvents&&) noexcept { return *this; }

DeviceEvents::~DeviceEvents() = default;

void DeviceEvents::close_all() {}

DeviceEvents::Drained DeviceEvents::drain() { return Drained::NOTHING; }

void DeviceEvents::wake_in(std::int64_t) {}

void DeviceEvents::stop_waking() {}

// Windows has no fork(): the lock guards, and is never held around one.
std::uint64_t DeviceEvents::fork_generation() { return 0; }

Mutex& DeviceEvents::fork_lock() {
    static Mutex* const lock = new Mutex;
    return *lock;
}

}  // namespace CorvaneLib
