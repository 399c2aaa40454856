#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/FileState.h"

namespace CorvaneLib {

// What the machine report needs of the operating system, apart from the
// readers' own file access: a file's bytes with the reason when there are
// none, a directory's names, and the kernel's release. One implementation
// per operating system (Linux/ReportSystem.cpp on Linux).
namespace ReportSystem {

// Reads `path` whole without blocking: only a regular file is read, at most
// `largest` bytes (one more makes it TOO_LARGE, and reading stops there).
FileState read_file(const std::string& path, std::size_t largest, std::string& bytes);

// The names in the directory `path`, "." and ".." left out, in no order;
// READ when listed, else why not (NOT_REGULAR: something else is there).
FileState list_directory(const std::string& path, std::vector<std::string>& names);

// The running kernel's release (uname's), "" when unknown. Nothing else
// uname tells (the host's name among it) is taken.
std::string kernel_release();

// The version of Wine the process runs under ("8.0"), "" when it does not
// (always, on Linux).
std::string wine_version();

}  // namespace ReportSystem

}  // namespace CorvaneLib
