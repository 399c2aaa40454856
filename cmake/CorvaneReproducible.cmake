# The same commit gives the same library bytes wherever it is checked out
# and built: no absolute source or build paths in the debug information,
# in __FILE__ or in the ABI baseline made from it.
# Only for our own build: inside a game's build our paths stay its own.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # clang 14 records its command line in the CodeView of each object, and
  # lld its own in the PDB, where no prefix map reaches: both are given
  # relative paths instead.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/compile-with-relative-paths.sh
      ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
else()
  # Sources are named from the checkout (./src/...), and the build folder,
  # where the compiler runs, is named "." too, so that a debugger started in
  # the checkout finds them. (GCC and clang try the last matching map
  # first: the build folder, often inside the checkout, comes last.)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
