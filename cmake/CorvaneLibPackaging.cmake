# Debian packages, built with `cpack` in the build directory (configure with
# -DCMAKE_INSTALL_PREFIX=/usr for packages that follow Debian's layout):
#   libcorvanelibshared2  the shared library (.so.2.1.2 and the SONAME link .so.2)
#   libcorvanelib-dev     headers, the .so link, CMake package, CorvaneLib.pc
#   corvane-probe         the corvane-probe tool
# The tool has a package of its own because a package named after the SONAME
# must be installable next to a later libcorvanelibshared3, which a file in
# /usr/bin would prevent.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvanelib)
set(CPACK_PACKAGE_VENDOR "CorvaneLib")
set(CPACK_PACKAGE_CONTACT "CorvaneLib maintainers <maintainers@corvanelib.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The first line of every package's description; each adds its own text.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Machine information for games: Steam Deck, dock, battery, CPU, OS")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# The pkg-config file is written at install time from CMAKE_INSTALL_PREFIX;
# with a DESTDIR staging area that is the real prefix, not the staging path.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
if(TARGET corvane-probe)
  list(APPEND CPACK_COMPONENTS_ALL probe)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies on the C and C++ runtime come from dpkg-shlibdeps; the
# probe's link to our own library is resolved in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file, so that other packages' dpkg-shlibdeps find the library.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
get_target_property(CORVANE_LIBRARY_BUILD_DIR CorvaneLibShared BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CORVANE_LIBRARY_BUILD_DIR})
# The development files and the probe need exactly this build of the library.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_PROBE_DEPENDS runtime)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libcorvanelibshared${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "libCorvaneLibShared tells a host program what machine it runs on: desktop,
laptop or Steam Deck (and its model), whether the Steam Deck is docked, the
battery state, processor details and the OS release. This package holds the
shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcorvanelib-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "Development files for building hosts of libCorvaneLibShared: headers, the
CMake package (find_package(CorvaneLib)) and the pkg-config file (CorvaneLib).")

set(CPACK_DEBIAN_PROBE_PACKAGE_NAME corvane-probe)
set(CPACK_DEBIAN_PROBE_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROBE_DESCRIPTION
  "corvane-probe prints what libCorvaneLibShared reports on this machine, as
text or as one JSON object (--json).")

include(CPack)
