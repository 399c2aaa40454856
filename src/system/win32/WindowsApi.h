#pragma once

// <windows.h> for the library's Windows files: include this, never
// <windows.h> itself. Windows defines IN and OUT as empty macros, which
// would erase EConsoleStream::OUT, and min and max, which would break
// std::min and std::max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef IN
#undef OUT
#undef OPTIONAL
