#pragma once

#include <memory>

#include "platform/WindowsSystem.h"

namespace CorvaneLib {

// The system as the Win32 API reports it (Win32System.cpp, built only for
// Windows).
std::shared_ptr<WindowsSystem> win32_system();

}  // namespace CorvaneLib
