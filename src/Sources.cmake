# The library's sources, for the Linux build (src/CMakeLists.txt) and the
# Windows build (windows/CMakeLists.txt). Paths are relative to src/.
#
# The same code on every system:
set(CORVANE_COMMON_SOURCES
  Console.cpp
  CorvaneLib.cpp
  Utilities.cpp
  battery/BatteryReader.cpp
  cpu/ArmCores.cpp
  cpu/CpuInfoReader.cpp
  device/DeviceJudgement.cpp
  display/DrmReader.cpp
  display/EdidDecoder.cpp
  display/PanelReader.cpp
  dock/DockCriteria.cpp
  dock/DockJudgement.cpp
  dock/DockWatch.cpp
  dock/DockWatchReader.cpp
  dock/DockWatchState.cpp
  firmware/DmiReader.cpp
  hardware/Hardware.cpp
  hardware/Controllers.cpp
  hardware/HandheldTable.cpp
  hardware/HardwareReader.cpp
  input/InputDevicesReader.cpp
  input/PadFamilies.cpp
  os/OsReleaseReader.cpp
  platform/LibraryPlatform.cpp
  platform/LinuxPlatform.cpp
  platform/LinuxUtilities.cpp
  platform/PlatformChoice.cpp
  platform/UnixUtilities.cpp
  platform/WineUtilities.cpp
  report/EdidPrivacy.cpp
  report/JsonWriter.cpp
  report/MachineFiles.cpp
  report/MachineReport.cpp
  report/Privacy.cpp
  system/FileReader.cpp
  system/UeventMessage.cpp
)
# Each system's side of the seams system/FileReader.h,
# system/ConsoleStreams.h, system/WineCheck.h, system/DeviceEvents.h,
# system/StopSignal.h and system/ReportSystem.h: leaves, which include
# nothing above those seams. platform/PlatformChoice.cpp alone decides which platform
# object is made. (system/Mutex.h and system/Thread.h are the standard
# library's on Linux and have a system/win32/ side only.)
set(CORVANE_LINUX_SOURCES
  system/linux/FileReader.cpp
  system/linux/DeviceEvents.cpp
  system/linux/StopSignal.cpp
  system/linux/ConsoleStreams.cpp
  system/linux/WineCheck.cpp
  system/linux/ReportSystem.cpp
  # glibc's __libc_single_threaded, defined for the glibc 2.17 baseline
  system/linux/GlibcBaseline.cpp
)
# The native Windows platform's class and decoders: plain C++, which the
# Linux build compiles too, for its tests (never into its libraries).
set(CORVANE_NATIVE_WINDOWS_SOURCES
  battery/PowerStatus.cpp
  cpu/CpuidDecoder.cpp
  cpu/CpuidInstruction.cpp
  cpu/ProcessorTopology.cpp
  display/DisplayPaths.cpp
  firmware/SmbiosTable.cpp
  input/RawInputDevices.cpp
  os/WindowsVersion.cpp
  platform/WindowsUtilities.cpp
)
# Windows: platform/PlatformChoice.cpp chooses between the Linux platform
# (under Wine) and the native Windows platform, whose Win32 calls are all in
# system/win32/Win32System.cpp.
set(CORVANE_WIN32_SOURCES
  system/win32/FileReader.cpp
  system/win32/DeviceEvents.cpp
  system/win32/StopSignal.cpp
  system/win32/ConsoleStreams.cpp
  system/win32/WineCheck.cpp
  system/win32/ReportSystem.cpp
  system/win32/Win32System.cpp
  system/win32/CRuntimes.cpp
  system/win32/Mutex.cpp
  system/win32/Thread.cpp
  ${CORVANE_NATIVE_WINDOWS_SOURCES}
)
# Wine's check, compiled on its own: a test-only DLL builds it with
# CORVANE_WINE_DETECTION_OFF.
set(CORVANE_WIN32_WINE_DETECTION system/win32/WineDetection.cpp)
# The Windows system libraries the DLL imports besides KERNEL32 and the C
# runtime (only DLLs that Windows itself ships): the registry (Wine's key,
# the feature update's name); the display paths and the Raw Input devices.
set(CORVANE_WIN32_LIBRARIES
  advapi32
  user32
)
