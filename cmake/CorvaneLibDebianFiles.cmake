# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) after it has installed each
# component into its staging directory and before it makes the packages:
# adds to each package the files that only a Debian package has, its
# copyright file and changelog in /usr/share/doc/<package>/ and its lintian
# overrides, so that an install into a game's tree never carries them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  # With CPACK_SET_DESTDIR each component's files lie below its own
  # directory, at their full installed path.
  set(share "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_CORVANE_DATAROOTDIR}")
  # file(COPY), not file(INSTALL): cpack leaves DESTDIR set to the last
  # component's directory, which file(INSTALL) would put in front.
  # A package whose files carry third-party code has a copyright file of
  # its own (the C interface's, with the static runtime's notice).
  set(copyright "${CPACK_CORVANE_DEBIAN_DIR}/${package}/copyright")
  if(NOT EXISTS "${copyright}")
    set(copyright "${CPACK_CORVANE_DEBIAN_DIR}/copyright")
  endif()
  file(COPY "${copyright}" "${CPACK_CORVANE_DEBIAN_DIR}/changelog.Debian.gz"
    DESTINATION "${share}/doc/${package}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(COPY "${CPACK_CORVANE_DEBIAN_DIR}/overrides/${package}"
    DESTINATION "${share}/lintian/overrides"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
