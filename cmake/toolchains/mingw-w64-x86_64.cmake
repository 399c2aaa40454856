# Cross-compiling for 64-bit Windows: clang and lld for the MinGW-w64 target
# (Debian: clang, lld), with the MinGW-w64 headers and import libraries and
# the C++ runtime of MinGW-w64's GCC (g++-mingw-w64-x86-64). clang because it
# writes CodeView beside DWARF and lld makes a PDB of it, which Windows'
# debuggers and crash pipelines read; g++ writes DWARF alone.
# The win32-threads flavour of GCC's runtime, which needs no winpthreads
# (whose imports, SetThreadContext, SuspendThread, OpenProcess, SetSystemTime,
# anti-cheat allow-lists question): GCC 12's has no std::thread, std::mutex
# or call_once, so the library's one thread and its locks are its own
# (src/system/Thread.h, src/system/Mutex.h).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVANE_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CORVANE_MINGW_GXX NAMES ${CORVANE_MINGW_PREFIX}-g++-win32 ${CORVANE_MINGW_PREFIX}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${CORVANE_MINGW_PREFIX}-windres)
set(CMAKE_C_COMPILER_TARGET ${CORVANE_MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${CORVANE_MINGW_PREFIX})

# The MinGW-w64 headers and libraries, and no host folder (clang would
# search /usr/include without it).
set(CMAKE_SYSROOT /usr/${CORVANE_MINGW_PREFIX})
# clang 14 does not find Debian's GCC for this target by itself (its folder
# is named 12-win32, not a version): its libstdc++ headers and libraries are
# named here.
execute_process(COMMAND ${CORVANE_MINGW_GXX} -print-libgcc-file-name
                OUTPUT_VARIABLE mingw_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(CORVANE_MINGW_GCC_DIR ${mingw_libgcc} DIRECTORY)
set(gcc_cxx ${CORVANE_MINGW_GCC_DIR}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${gcc_cxx} ${gcc_cxx}/${CORVANE_MINGW_PREFIX}
    ${gcc_cxx}/backward)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${CORVANE_MINGW_GCC_DIR}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -L${CORVANE_MINGW_GCC_DIR}")

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and benchmarks built here run under Wine.
find_program(CORVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(CORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVANE_WINE})
endif()
