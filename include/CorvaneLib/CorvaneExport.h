#pragma once

// Marks the names that the shared library exports. Everything else is built
// with hidden visibility and stays private to the library.
#if defined(_WIN32)
// On Windows the C++ interface stays inside CorvaneC.dll, which exports only
// the C functions of corvane.h: MinGW's C++ names and layouts are of no use to
// a game built with another compiler.
#define CORVANE_API
#elif defined(CORVANE_BUILDING_LIBRARY)
#define CORVANE_API __attribute__((visibility("default")))
#else
#define CORVANE_API
#endif

// The records hold standard-library containers (std::unordered_set, through
// std::shared_ptr), so a host must use the standard library the shared
// library was built with, in its ordinary mode: libstdc++ without debug mode.
// Any other choice changes the containers' layout, and the host would crash
// on the first record it reads. <cstddef> brings in the library's
// configuration macros.
#include <cstddef>

#if defined(_GLIBCXX_DEBUG)
#error \
    "CorvaneLib: the libstdc++ debug mode (_GLIBCXX_DEBUG) changes the layout of the standard containers that the records hold; build this host without it (_GLIBCXX_ASSERTIONS is fine)."
#endif

#if defined(_LIBCPP_VERSION)
#error \
    "CorvaneLib: the library is built with libstdc++, whose containers the records hold; a host built against libc++ cannot read them. Build this host with libstdc++ (clang: -stdlib=libstdc++)."
#endif
