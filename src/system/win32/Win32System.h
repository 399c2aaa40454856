#pragma once

#include <memory>

#include "Platform/NativeWindows/WindowsSystem.h"

namespace CorvaneLib {

// The system as the Win32 API reports it (Win32System.cpp, built only for
// Windows).
std::shared_ptr<WindowsSystem> win32_system();

}  // namespace CorvaneLib
