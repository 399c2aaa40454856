#include "Platform/DeviceEvents.h"

namespace CorvaneLib {

// Windows has no uevent broadcast (nor has Wine's Windows side): a watch
// reads again by the clock instead.
namespace DeviceEvents {

int open() { return -1; }

bool drain(int) { return false; }

void close(int) {}

}  // namespace DeviceEvents

}  // namespace CorvaneLib
