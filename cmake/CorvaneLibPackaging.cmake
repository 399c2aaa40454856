# Debian packages, built with `cpack` in the build directory (configure with
# -DCMAKE_INSTALL_PREFIX=/usr for packages that follow Debian's layout):
#   libcorvanelibshared2  the shared library (.so.2.1.2 and the SONAME link .so.2)
#   libcorvane-c1         the C interface libCorvaneC (.so.1.0.0 and .so.1)
#   libcorvanelib-dev     headers, the .so links, CMake package, CorvaneLib.pc, CorvaneC.pc
#   corvane-probe         the corvane-probe tool and its manual page
# The tool has a package of its own because a package named after the SONAME
# must be installable next to a later libcorvanelibshared3, which a file in
# /usr/bin would prevent. Each package carries the copyright file and a
# Debian changelog; scripts/ci-steps/20-packaging.sh checks them with lintian.
set(CORVANE_PACKAGE_MAINTAINER "CorvaneLib developers <corvanelib@example.org>"
  CACHE STRING "Maintainer field of the Debian packages: \"Name <address>\"")

set(CPACK_GENERATOR DEB)
# A cross build's packages are of the target's architecture, which dpkg on
# the build machine does not know.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_PACKAGE_NAME corvanelib)
set(CPACK_PACKAGE_VENDOR "CorvaneLib")
set(CPACK_PACKAGE_CONTACT "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own synopsis line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# The pkg-config file is written at install time from CMAKE_INSTALL_PREFIX;
# with a DESTDIR staging area that is the real prefix, not the staging path.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
if(TARGET CorvaneC)
  list(APPEND CPACK_COMPONENTS_ALL cinterface)
endif()
if(TARGET corvane-probe)
  list(APPEND CPACK_COMPONENTS_ALL probe)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libcorvanelibshared${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_CINTERFACE_PACKAGE_NAME libcorvane-c1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcorvanelib-dev)
set(CPACK_DEBIAN_PROBE_PACKAGE_NAME corvane-probe)

# Dependencies on the C and C++ runtime: dpkg-shlibdeps, run by
# CorvaneLibDebianDepends.cmake when cpack runs (not CPack's own, which would
# add ldconfig calls to the library's maintainer scripts).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CorvaneLibDebianDepends.cmake)
get_target_property(CPACK_CORVANE_LIBRARY_DIR CorvaneLibShared BINARY_DIR)
set(CPACK_CORVANE_LIBRARY_FILE ${CPACK_CORVANE_LIBRARY_DIR}/libCorvaneLibShared.so.${PROJECT_VERSION})
if(TARGET CorvaneC)
  get_target_property(c_dir CorvaneC BINARY_DIR)
  get_target_property(c_version CorvaneC VERSION)
  set(CPACK_CORVANE_C_LIBRARY_FILE ${c_dir}/libCorvaneC.so.${c_version})
endif()
if(TARGET corvane-probe)
  get_target_property(probe_dir corvane-probe BINARY_DIR)
  set(CPACK_CORVANE_PROBE_FILE ${probe_dir}/corvane-probe)
endif()
# The development files and the probe need exactly this build of the library.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_PROBE_DEPENDS runtime)
if(TARGET CorvaneC)
  # libCorvaneC carries the library's code inside: it depends on glibc and
  # libgcc only, as dpkg-shlibdeps finds, not on libcorvanelibshared2.
  list(APPEND CPACK_COMPONENT_DEVELOPMENT_DEPENDS cinterface)
endif()

# The library: a shlibs file for other packages' dpkg-shlibdeps, and the
# ldconfig trigger instead of maintainer scripts, so that removing the
# package leaves nothing behind ("rc") to purge.
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/shlibs.in ${debian_dir}/shlibs @ONLY)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/debian/triggers DESTINATION ${debian_dir})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${debian_dir}/shlibs ${debian_dir}/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(TARGET CorvaneC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/shlibs-c.in ${debian_dir}/c/shlibs @ONLY)
  file(COPY ${CMAKE_CURRENT_LIST_DIR}/debian/triggers DESTINATION ${debian_dir}/c)
  set(CPACK_DEBIAN_CINTERFACE_PACKAGE_CONTROL_EXTRA ${debian_dir}/c/shlibs ${debian_dir}/c/triggers)
  set(CPACK_DEBIAN_CINTERFACE_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

# All three come from one source package. CPack has no Multi-Arch setting; the
# field follows Source: on a line of its own. The library and development
# packages may be installed for several architectures at once: their files
# outside the architecture's library directory are the same for all.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SOURCE "corvanelib\nMulti-Arch: same")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SOURCE "corvanelib\nMulti-Arch: same")
set(CPACK_DEBIAN_CINTERFACE_PACKAGE_SOURCE "corvanelib\nMulti-Arch: same")
set(CPACK_DEBIAN_PROBE_PACKAGE_SOURCE "corvanelib")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "machine information for games (shared library)
libCorvaneLibShared tells a game or other host program what machine it runs
on: desktop, laptop or Steam Deck (and which model), whether the Steam Deck
is docked, the battery state, processor details and the OS release. It reads
the kernel's and the OS's own files on every call.
.
This package contains the shared library.")

set(CPACK_DEBIAN_CINTERFACE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_CINTERFACE_DESCRIPTION
  "machine information for games (C interface)
libCorvaneC is the C interface of libCorvaneLibShared, for hosts that cannot
call C++: C programs, and C#, Rust or Python through their foreign function
interfaces. It gives the same answers (device class, Steam Deck model, dock
state and criteria, battery, processor, OS release) in plain C structs the
caller owns. It is one self-contained file: the library's code and its C++
runtime are inside, and it needs nothing newer than glibc 2.17.
.
This package contains the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "machine information for games (development files)
libCorvaneLibShared tells a game or other host program what machine it runs
on: desktop, laptop or Steam Deck (and which model), whether the Steam Deck
is docked, the battery state, processor details and the OS release.
.
This package contains the headers (#include <CorvaneLib/CorvaneLib.h>, and
<CorvaneLib/corvane.h> for C), the CMake package (find_package(CorvaneLib))
and the pkg-config files CorvaneLib and CorvaneC.")

set(CPACK_DEBIAN_PROBE_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROBE_DESCRIPTION
  "show what libCorvaneLibShared reports on this machine
corvane-probe prints every answer that libCorvaneLibShared gives a host on
this machine (device class, Steam Deck model, the dock score and each of its
criteria, battery, processor and OS release) as text or as one JSON object.
With --dump it copies the system files the library reads into a directory,
to be attached to a bug report.")

# The copyright file and the Debian changelog of each package.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP CORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
else()
  # The last commit's date keeps the packages reproducible.
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%cD
    OUTPUT_VARIABLE CORVANE_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT CORVANE_CHANGELOG_DATE)
    string(TIMESTAMP CORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  endif()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${debian_dir}/changelog @ONLY)
find_program(CORVANE_GZIP gzip REQUIRED)
# -n: no name or time stamp, so the file is the same for every architecture.
execute_process(COMMAND ${CORVANE_GZIP} -9nc ${debian_dir}/changelog
  OUTPUT_FILE ${debian_dir}/changelog.Debian.gz)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${debian_dir}/copyright @ONLY)
# libCorvaneC.so.1 carries a static libstdc++ and parts of libgcc: its
# package's copyright file adds their notice, taken from the copyright file
# of the Debian package of that static library (libstdc++-<N>-dev).
if("cinterface" IN_LIST CPACK_COMPONENTS_ALL)
  string(REGEX MATCH "^[0-9]+" gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
  set(gcc_copyright /usr/share/doc/libstdc++-${gcc_major}-dev/copyright)
  find_program(CORVANE_PYTHON3 python3)
  set(c_copyright ${debian_dir}/${CPACK_DEBIAN_CINTERFACE_PACKAGE_NAME}/copyright)
  file(MAKE_DIRECTORY ${debian_dir}/${CPACK_DEBIAN_CINTERFACE_PACKAGE_NAME})
  file(COPY_FILE ${debian_dir}/copyright ${c_copyright}.project)
  if(CORVANE_PYTHON3 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND EXISTS ${gcc_copyright})
    execute_process(COMMAND ${CORVANE_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/third_party_notices.py
        linux ${c_copyright}.notices ${gcc_copyright}
      RESULT_VARIABLE notices_result)
    if(NOT notices_result EQUAL 0)
      message(FATAL_ERROR "The notices of libCorvaneC.so.1's static runtime could not be made")
    endif()
    file(READ ${c_copyright}.project project_text)
    file(READ ${c_copyright}.notices notices_text)
    file(WRITE ${c_copyright} "${project_text}\n${notices_text}")
  else()
    message(WARNING "No ${gcc_copyright} (or no python3): the ${CPACK_DEBIAN_CINTERFACE_PACKAGE_NAME} "
      "package's copyright file lacks the notice of the static libstdc++ in libCorvaneC.so.1")
    file(COPY_FILE ${debian_dir}/copyright ${c_copyright})
  endif()
endif()

# These packages are not uploaded to Debian, so their first changelog entry
# has no bug report of an intent to package to close; lintian's override
# file says so.
foreach(component runtime cinterface development probe)
  string(TOUPPER ${component} upper)
  if(NOT component IN_LIST CPACK_COMPONENTS_ALL)
    continue()
  endif()
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(overrides "# Built outside the Debian archive: there is no ITP bug to close.\n"
    "${package}: initial-upload-closes-no-bugs\n")
  if(component STREQUAL "cinterface")
    # libCorvaneC.so.1 would make the name libcorvanec1; the dash keeps the
    # C interface's package apart from the C++ library's family of names.
    list(APPEND overrides "# The C interface's package name keeps its dash (libcorvane-c1).\n"
      "${package}: package-name-doesnt-match-sonames libCorvaneC1\n")
  endif()
  file(WRITE ${debian_dir}/overrides/${package} ${overrides})
endforeach()
# The copyright file, the Debian changelog and the lintian overrides are
# Debian's own: cpack adds them to each package's files
# (CorvaneLibDebianFiles.cmake), and no `cmake --install`, of everything or
# of a component, puts them into a game's tree.
set(CPACK_CORVANE_DEBIAN_DIR ${debian_dir})
set(CPACK_CORVANE_DATAROOTDIR ${CMAKE_INSTALL_DATAROOTDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CorvaneLibDebianFiles.cmake)

include(CPack)
