# The same commit gives the same library bytes wherever it is checked out
# and built: no absolute source or build paths in the debug information,
# in __FILE__ or in the ABI baseline made from it. Sources are named from the
# checkout (./src/...), generated files from the build folder (build/...),
# whatever either folder is called. GCC and clang try the last matching map
# first, so the build folder, often inside the checkout, comes last.
# Only for our own build: inside a game's build our paths stay its own.
if(PROJECT_IS_TOP_LEVEL)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
