// What FileReader does alike on every system; each system's side of the
// file access is in linux/FileReader.cpp or win32/FileReader.cpp.
#include "system/FileReader.h"

#include <cstring>

namespace CorvaneLib {

namespace {
const std::size_t KEPT_SIZE = 1024 * 1024;  // larger buffers are released after use
}  // namespace

bool FileReader::read(const std::string& path, bool first_line_only, std::size_t largest) {
    return read_file(NO_DIRECTORY, path.c_str(), first_line_only, largest) == FileState::READ;
}

bool FileReader::read_under(std::string_view root, std::string_view name, bool first_line_only,
                            std::size_t largest) {
    path_.assign(root.data(), root.size());
    path_.append(name.data(), name.size());
    return read(path_, first_line_only, largest);
}

std::size_t FileReader::limit(bool first_line_only, std::size_t largest) {
    if (largest != 0) return largest;
    return first_line_only ? FIRST_LINE_LIMIT : WHOLE_FILE_LIMIT;
}

FileState FileReader::read_at_most(const std::string& path, std::size_t largest) {
    return read_file(NO_DIRECTORY, path.c_str(), false, largest, true);
}

bool FileReader::ended_first_line(const char* chunk, std::size_t got, std::size_t largest) {
    const void* line_break = std::memchr(chunk, '\n', got);
    if (line_break == nullptr) return false;
    const auto line_size =
        static_cast<std::size_t>(static_cast<const char*>(line_break) - buffer_.data()) + 1;
    if (line_size > largest) return false;
    if (size_ > largest) size_ = largest;
    return true;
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
