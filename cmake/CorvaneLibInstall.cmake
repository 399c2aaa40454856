# Install rules: what a host gets after `cmake --install` or from the Debian
# packages. Components:
#   runtime      libCorvaneLibShared.so.2.1.2 and its SONAME link .so.2
#   cinterface   libCorvaneC.so.1.0.0 and its SONAME link .so.1 (the C interface)
#   development  headers (corvane.h too), the .so links, the CMake package,
#                CorvaneLib.pc and CorvaneC.pc
#   probe        the corvane-probe tool
#   licence      LICENSE in share/doc/CorvaneLib (not packaged: each Debian
#                package has its copyright file instead)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CORVANE_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/CorvaneLib")

install(TARGETS CorvaneLibShared
  EXPORT CorvaneLibTargets
  LIBRARY
    DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT runtime
    NAMELINK_COMPONENT development
)
if(TARGET CorvaneC)
  install(TARGETS CorvaneC
    EXPORT CorvaneLibTargets
    LIBRARY
      DESTINATION ${CMAKE_INSTALL_LIBDIR}
      COMPONENT cinterface
      NAMELINK_COMPONENT development
  )
endif()

# The MIT licence asks that its text go with every copy. Its own component,
# so that a full install has it and a game's tree gets it on request.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT licence
)

# Hosts write #include <CorvaneLib/CorvaneLib.h> with <prefix>/include on
# their include path, so no generic header name (Utilities.h) reaches it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/CorvaneLib/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/CorvaneLib
  COMPONENT development
  FILES_MATCHING PATTERN "*.h"
)
install(FILES ${PROJECT_BINARY_DIR}/include/CorvaneLib/CorvaneVersion.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/CorvaneLib
  COMPONENT development
)

# The CMake package: find_package(CorvaneLib 2 CONFIG REQUIRED) gives
# CorvaneLib::CorvaneLibShared, and CorvaneLib::CorvaneC for C hosts. The files locate the prefix from their own
# place, so an installed tree may be moved.
install(EXPORT CorvaneLibTargets
  NAMESPACE CorvaneLib::
  DESTINATION ${CORVANE_CMAKE_DIR}
  COMPONENT development
)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/CorvaneLibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/CorvaneLibConfig.cmake
  INSTALL_DESTINATION ${CORVANE_CMAKE_DIR}
)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/CorvaneLibConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion
)
# The same package in the build tree: find_package(CorvaneLib) with
# CorvaneLib_DIR (or CMAKE_PREFIX_PATH) set to this build directory uses the
# library where it was built, with the source tree's headers.
export(EXPORT CorvaneLibTargets
  NAMESPACE CorvaneLib::
  FILE ${PROJECT_BINARY_DIR}/CorvaneLibTargets.cmake
)
install(FILES
  ${PROJECT_BINARY_DIR}/CorvaneLibConfig.cmake
  ${PROJECT_BINARY_DIR}/CorvaneLibConfigVersion.cmake
  DESTINATION ${CORVANE_CMAKE_DIR}
  COMPONENT development
)

# The pkg-config files are written when installing, not when configuring, so
# that they name the prefix really installed to (`cmake --install --prefix`).
# Each module has its interface's version: CorvaneC that of libCorvaneC.
set(corvane_pc_modules CorvaneLib)
set(CorvaneLib_pc_version ${PROJECT_VERSION})
if(TARGET CorvaneC)
  list(APPEND corvane_pc_modules CorvaneC)
  get_target_property(CorvaneC_pc_version CorvaneC VERSION)
endif()
foreach(module ${corvane_pc_modules})
  install(CODE "
    set(CORVANE_PC_TEMPLATE [[${CMAKE_CURRENT_LIST_DIR}/${module}.pc.in]])
    set(CORVANE_PC_OUTPUT [[${PROJECT_BINARY_DIR}/${module}.pc]])
    set(CORVANE_PC_LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
    set(CORVANE_PC_INCLUDEDIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
    set(PROJECT_VERSION [[${${module}_pc_version}]])
    set(PROJECT_DESCRIPTION [[${PROJECT_DESCRIPTION}]])
    include([[${CMAKE_CURRENT_LIST_DIR}/CorvaneLibPkgConfig.cmake]])
  " COMPONENT development)
  install(FILES ${PROJECT_BINARY_DIR}/${module}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development
  )
endforeach()

if(TARGET corvane-probe)
  install(TARGETS corvane-probe
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT probe
  )
  if(CORVANE_PROBE_MANPAGE)
    install(FILES ${CORVANE_PROBE_MANPAGE}
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
      COMPONENT probe
    )
  endif()
  # The probe links the library's objects, no shared library of the project,
  # so it has no run path at all: an install run path would make CMake pad the
  # build tree's with empty entries, which mean the current directory.
endif()
