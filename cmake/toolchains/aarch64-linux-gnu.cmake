# Cross-compiling for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu,
# against the arm64 multiarch packages (libfmt-dev:arm64, libgtest-dev:arm64,
# libgmock-dev:arm64) in /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CORVANE_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${CORVANE_CROSS_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CORVANE_CROSS_PREFIX}-g++ REQUIRED)
set(CMAKE_LIBRARY_ARCHITECTURE ${CORVANE_CROSS_PREFIX})

# Headers and libraries of the target only; programs (python3, the
# emulator) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests and the probe built here run under qemu-user. The target's dynamic
# loader and libraries are the arm64 multiarch ones (libc6:arm64,
# libstdc++6:arm64) in /lib/aarch64-linux-gnu, where the emulator finds
# them as they are: its -L, which translates every path, leaves a forked
# child hanging (QEMU 7.2). Programs that tests start (in mount namespaces
# too) run through binfmt_misc: scripts/ci-steps/27-arm64.sh registers it.
find_program(CORVANE_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(CORVANE_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVANE_QEMU_AARCH64})
endif()
