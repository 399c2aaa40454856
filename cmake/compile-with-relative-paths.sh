#!/usr/bin/env bash
# Runs a compiler or a link with the checkout's and the build folder's
# absolute paths in its arguments made relative to the build folder, where
# it runs.
# Usage: compile-with-relative-paths.sh SOURCE_DIR BUILD_DIR COMPILER ARGS...
# clang 14 writes its whole command line into the CodeView it makes (the
# LF_BUILDINFO record), and lld its own into the PDB, where
# -ffile-prefix-map does not reach: with relative arguments two checkouts at
# different paths give the same DLL and PDB.
set -euo pipefail
source_dir=$1
build_dir=$2
shift 2
up=$(realpath --relative-to="$build_dir" "$source_dir")
arguments=()
for argument in "$@"; do
  argument=${argument//"$build_dir/"/}
  argument=${argument//"$source_dir/"/"$up/"}
  arguments+=("$argument")
done
compiling=no
for argument in "${arguments[@]}"; do
  if [ "$argument" = -c ]; then compiling=yes; fi
done
if [ $compiling = yes ]; then
  # The folder it runs in, as the debug information names it: "." too.
  exec "${arguments[@]}" -ffile-compilation-dir=.
fi
exec "${arguments[@]}"
