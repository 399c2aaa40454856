#include "Platform/FileReader.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/LinuxCalls.h"

namespace CorvaneLib {

namespace {
const std::size_t INITIAL_SIZE = 16 * 1024;
const std::size_t KEPT_SIZE = 1024 * 1024;  // larger buffers are released after use
// The kernel formats a /proc file's records into at most a page per read();
// a record that does not fit the rest of the caller's buffer is formatted,
// dropped and formatted again by the next read. Asking for about half a
// page at a time wastes less of that work (about a tenth of reading the
// real /proc/cpuinfo).
const std::size_t PROC_CHUNK = 2 * 1024;
// O_NONBLOCK: opening a FIFO must not wait for a writer, nor reading it.
const int OPEN_FLAGS = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The calling thread's reader, as a plain pointer: a thread_local object with
// a destructor has it registered through __cxa_thread_atexit_impl, which
// glibc has only since 2.18. A pthread key's destructor deletes the reader
// when its thread ends instead (the main thread's ends with the process).
// The libraries are linked with -z nodelete, so that destructor's code
// stays loaded as long as any thread may run it.
thread_local FileReader* this_threads_reader = nullptr;

void delete_reader(void* reader) {
    this_threads_reader = nullptr;  // a later query on this thread makes a new one
    delete static_cast<FileReader*>(reader);
}

// False when the process has used up its keys: readers are then not deleted.
bool reader_key(pthread_key_t& key) {
    static pthread_key_t made;
    static const bool ok = pthread_key_create(&made, delete_reader) == 0;
    key = made;
    return ok;
}
}  // namespace

bool FileReader::read(const std::string& path, bool first_line_only) {
    size_ = 0;
    int fd = ::open(path.c_str(), OPEN_FLAGS);
    if (fd < 0) return false;
    return read_open_file(fd, first_line_only);
}

bool FileReader::read_at(int directory, const char* name, bool first_line_only) {
    size_ = 0;
    int fd = ::openat(directory, name, OPEN_FLAGS);
    if (fd < 0) return false;
    return read_open_file(fd, first_line_only);
}

bool FileReader::read_open_file(int fd, bool first_line_only) {
    // The file's kind is known before a byte is read: a FIFO with a writer or
    // a device such as /dev/urandom would hand over a line, or bytes without
    // end, and is never read, whatever reader asks.
    struct stat info;
    if (LinuxCalls::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }

    // /proc and /sys report a size of 0 or 4096 whatever they hold; a real
    // file's size lets one read do it all.
    const std::size_t known_size = static_cast<std::size_t>(info.st_size);
    if (buffer_.size() < INITIAL_SIZE) buffer_.resize(INITIAL_SIZE);
    if (buffer_.size() < known_size + 1) buffer_.resize(known_size + 1);

    // All the bytes the file had when opened end the loop: no read is spent
    // on finding its end. (A /proc or /sys file's size is not its content's;
    // such a file is read until read() says it has ended.)
    bool failed = false;
    while (size_ == 0 || size_ != known_size) {
        if (size_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        std::size_t room = buffer_.size() - size_;
        // /proc reports a size of 0; sysfs (4096) and real files keep one read.
        if (known_size == 0 && room > PROC_CHUNK) room = PROC_CHUNK;
        ssize_t got = ::read(fd, buffer_.data() + size_, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            // EIO and the like: what came before is no text of the file.
            failed = true;
            break;
        }
        if (got == 0) break;
        const char* chunk = buffer_.data() + size_;
        size_ += static_cast<std::size_t>(got);
        if (first_line_only && std::memchr(chunk, '\n', static_cast<std::size_t>(got)) != nullptr) {
            break;
        }
    }
    ::close(fd);
    if (failed) size_ = 0;
    return !failed;
}

bool FileReader::read_under(std::string_view root, std::string_view name, bool first_line_only) {
    path_.assign(root.data(), root.size());
    path_.append(name.data(), name.size());
    return read(path_, first_line_only);
}

int FileReader::open_directory_under(std::string_view root, std::string_view name, int flags) {
    path_.assign(root.data(), root.size());
    path_.append(name.data(), name.size());
    return ::open(path_.c_str(), flags | O_DIRECTORY | O_CLOEXEC);
}

void FileReader::trim() {
    if (buffer_.size() > KEPT_SIZE) {
        std::vector<char>().swap(buffer_);
        size_ = 0;
    }
}

FileReader& FileReader::for_this_thread() {
    if (this_threads_reader == nullptr) {
        auto reader = new FileReader;
        pthread_key_t key;
        if (reader_key(key)) pthread_setspecific(key, reader);
        this_threads_reader = reader;
    }
    return *this_threads_reader;
}

}  // namespace CorvaneLib
