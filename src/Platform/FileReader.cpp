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

void FileReader::trim() {
    if (buffer_.size() > KEPT_SIZE) {
        std::vector<char>().swap(buffer_);
        size_ = 0;
    }
}

}  // namespace CorvaneLib
