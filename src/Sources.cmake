# The library's sources, for the Linux build (src/CMakeLists.txt) and the
# Windows build (windows/CMakeLists.txt). Paths are relative to src/.
#
# The same code on every system:
set(CORVANE_COMMON_SOURCES
  Console.cpp
  Controllers.cpp
  CorvaneLib.cpp
  DockCriteria.cpp
  DockJudgement.cpp
  DockWatch.cpp
  DockWatchReader.cpp
  DockWatchState.cpp
  Hardware.cpp
  IPlatformUtilities.cpp
  LibraryPlatform.cpp
  PlatformChoice.cpp
  Utilities.cpp
  Platform/ArmCores.cpp
  Platform/BatteryReader.cpp
  Platform/CpuInfoReader.cpp
  Platform/DmiReader.cpp
  Platform/DrmReader.cpp
  Platform/EdidDecoder.cpp
  Platform/FileReader.cpp
  Platform/HandheldTable.cpp
  Platform/HardwareReader.cpp
  Platform/InputDevicesReader.cpp
  Platform/LinuxPlatform.cpp
  Platform/LinuxUtilities.cpp
  Platform/OsReleaseReader.cpp
  Platform/PadFamilies.cpp
  Platform/PanelReader.cpp
  Platform/UeventMessage.cpp
  Platform/UnixUtilities.cpp
  Platform/WineUtilities.cpp
  Report/JsonWriter.cpp
  Report/MachineFiles.cpp
  Report/MachineReport.cpp
  Report/EdidPrivacy.cpp
  Report/Privacy.cpp
)
# Each system's side of the seams Platform/FileReader.h,
# Platform/ConsoleStreams.h, Platform/WineCheck.h, Platform/DeviceEvents.h,
# Platform/StopSignal.h and Report/ReportSystem.h: leaves, which include
# nothing above those seams. PlatformChoice.cpp alone decides which platform
# object is made. (Platform/Mutex.h and Platform/Thread.h are the standard
# library's on Linux and have a Win32/ side only.)
set(CORVANE_LINUX_SOURCES
  Platform/Linux/FileReader.cpp
  Platform/Linux/DeviceEvents.cpp
  Platform/Linux/StopSignal.cpp
  Platform/Linux/ConsoleStreams.cpp
  Platform/Linux/WineCheck.cpp
  Report/Linux/ReportSystem.cpp
  # glibc's __libc_single_threaded, defined for the glibc 2.17 baseline
  Platform/GlibcBaseline.cpp
)
# The native Windows platform's class and decoders: plain C++, which the
# Linux build compiles too, for its tests (never into its libraries).
set(CORVANE_NATIVE_WINDOWS_SOURCES
  Platform/NativeWindows/CpuidDecoder.cpp
  Platform/NativeWindows/CpuidInstruction.cpp
  Platform/NativeWindows/DisplayPaths.cpp
  Platform/NativeWindows/PowerStatus.cpp
  Platform/NativeWindows/ProcessorTopology.cpp
  Platform/NativeWindows/RawInputDevices.cpp
  Platform/NativeWindows/SmbiosTable.cpp
  Platform/NativeWindows/WindowsUtilities.cpp
  Platform/NativeWindows/WindowsVersion.cpp
)
# Windows: PlatformChoice.cpp chooses between the Linux platform (under Wine)
# and the native Windows platform, whose Win32 calls are all in
# Win32/Win32System.cpp.
set(CORVANE_WIN32_SOURCES
  Platform/Win32/FileReader.cpp
  Platform/Win32/DeviceEvents.cpp
  Platform/Win32/StopSignal.cpp
  Platform/Win32/ConsoleStreams.cpp
  Platform/Win32/WineCheck.cpp
  Report/Win32/ReportSystem.cpp
  Platform/Win32/Win32System.cpp
  Platform/Win32/CRuntimes.cpp
  Platform/Win32/Mutex.cpp
  Platform/Win32/Thread.cpp
  ${CORVANE_NATIVE_WINDOWS_SOURCES}
)
# Wine's check, compiled on its own: a test-only DLL builds it with
# CORVANE_WINE_DETECTION_OFF.
set(CORVANE_WIN32_WINE_DETECTION Platform/Win32/WineDetection.cpp)
# The Windows system libraries the DLL imports besides KERNEL32 and the C
# runtime (only DLLs that Windows itself ships): the registry (Wine's key,
# the feature update's name); the display paths and the Raw Input devices.
set(CORVANE_WIN32_LIBRARIES
  advapi32
  user32
)
