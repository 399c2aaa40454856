#include "TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::write(const std::string& relative, const std::string& content) const {
    const fs::path file = *this / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

std::string TempDir::make_dir(const std::string& relative) const {
    const fs::path dir = *this / relative;
    fs::create_directories(dir);
    return dir.string();
}

std::string TempDir::copy(const std::string& source, const std::string& relative) const {
    const fs::path target = *this / relative;
    fs::create_directories(target.parent_path());
    // Copied entry by entry so that read-only sources give writable copies.
    if (!fs::is_directory(source)) {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::add);
        return target.string();
    }
    fs::create_directories(target);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        copy(entry.path().string(), relative + "/" + entry.path().filename().string());
    }
    return target.string();
}

void TempDir::symlink(const std::string& target, const std::string& relative) const {
    const fs::path link = *this / relative;
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
}
