// What FileReader does alike on every system; each system's side of the
// file access is in Linux/FileReader.cpp or Win32/FileReader.cpp.
#include "Platform/FileReader.h"

namespace CorvaneLib {

namespace {
const std::size_t KEPT_SIZE = 1024 * 1024;  // larger buffers are released after use
}  // namespace

bool FileReader::read_under(std::string_view root, std::string_view name, bool first_line_only) {
    path_.assign(root.data(), root.size());
    path_.append(name.data(), name.size());
    return read(path_, first_line_only);
}

FileState FileReader::read_at_most(const std::string& path, std::size_t largest) {
    return read_file(NO_DIRECTORY, path.c_str(), false, largest, true);
}

void FileReader::trim() {
    if (buffer_.size() > KEPT_SIZE) {
        std::vector<char>().swap(buffer_);
        size_ = 0;
    }
}

FileState DirectoryListing::names_in(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    FileReader unused;  // no member is read
    DirectoryListing listing(unused, path, "");
    switch (listing.state()) {
        case State::LISTED:
            while (const char* name = listing.next()) names.emplace_back(name);
            return FileState::READ;
        case State::UNLISTABLE:
            return FileState::UNREADABLE;
        case State::MISSING:
            break;
    }
    return listing.why_missing(path);
}

}  // namespace CorvaneLib
