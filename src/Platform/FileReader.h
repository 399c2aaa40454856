#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CorvaneLib {

// Reads a whole file into a buffer that it keeps for the next read, so that
// polling the same files costs no allocation. Only regular files are read:
// a FIFO, device or directory counts as a file that cannot be opened, and
// not one byte of it is read, so a read never blocks and never runs forever.
class FileReader {
public:
    // Reads `path`. Returns false, with an empty text(), when it cannot be
    // opened, is not a regular file, or a read() fails (EIO): a file that
    // cannot be read is never an empty one. With `first_line_only`, reading
    // may stop once a line break has been read.
    bool read(const std::string& path, bool first_line_only = false);

    // Reads root + name, as read() does, with the path built in a buffer kept
    // for the next read.
    bool read_under(std::string_view root, std::string_view name, bool first_line_only = false);

    // Reads `name`, relative to the open directory `directory`, as read() does.
    bool read_at(int directory, const char* name, bool first_line_only = false);

    // Opens root + name as a directory: O_DIRECTORY | O_CLOEXEC and `flags`
    // (O_RDONLY to list it, O_PATH to reach its entries only), with the path
    // built in the buffer kept for the next read. Returns the descriptor, or
    // -1 with errno set.
    int open_directory_under(std::string_view root, std::string_view name, int flags);

    // The bytes of the last successful read.
    std::string_view text() const { return std::string_view(buffer_.data(), size_); }

    // Gives back a large buffer after an unusually big file.
    void trim();

    // One reader per thread, reused by every query on that thread.
    static FileReader& for_this_thread();

private:
    // Reads the file open at `fd`, and closes it.
    bool read_open_file(int fd, bool first_line_only);

    std::vector<char> buffer_;
    std::size_t size_ = 0;
    std::string path_;
};

}  // namespace CorvaneLib
