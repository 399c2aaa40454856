#pragma once

#include <string>

namespace CorvaneLib {

// What the machine report needs of the operating system besides its files
// (which it reads through FileReader.h): the kernel's release and Wine's
// version. One implementation per operating system (linux/ReportSystem.cpp
// on Linux).
namespace ReportSystem {

// The running kernel's release (uname's), "" when unknown. Nothing else
// uname tells (the host's name among it) is taken.
std::string kernel_release();

// The version of Wine the process runs under ("8.0"), "" when it does not
// (always, on Linux).
std::string wine_version();

// True when `path` is a symbolic link itself (one that may lead nowhere);
// false on Windows, whose files the report reads through Wine's drive.
bool is_link(const std::string& path);

}  // namespace ReportSystem

}  // namespace CorvaneLib
