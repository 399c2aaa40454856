// The POSIX side of the file-access seam (FileReader.h): open(2) and read(2),
// directories listed with getdents64 and their members opened relative to
// the listed directory, so that each path is walked once.
#include "system/FileReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "system/linux/LinuxCalls.h"

namespace CorvaneLib {

namespace {
const std::size_t INITIAL_SIZE = 16 * 1024;
// The kernel formats a /proc file's records into at most a page per read();
// a record that does not fit the rest of the caller's buffer is formatted,
// dropped and formatted again by the next read. Asking for about half a
// page at a time wastes less of that work (about a tenth of reading the
// real /proc/cpuinfo).
const std::size_t PROC_CHUNK = 2 * 1024;
// A first line is looked for a page at a time: a file's size says nothing
// of where its first line ends.
const std::size_t LINE_CHUNK = 4096;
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

FileState FileReader::read_file(std::intptr_t directory, const char* path, bool first_line_only,
                                std::size_t largest, bool) {
    size_ = 0;
    int fd = directory == NO_DIRECTORY ? ::open(path, OPEN_FLAGS)
                                       : ::openat(static_cast<int>(directory), path, OPEN_FLAGS);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileState::ABSENT : FileState::UNREADABLE;
    }
    return read_open_file(fd, first_line_only, largest);
}

FileState FileReader::read_open_file(std::intptr_t file, bool first_line_only,
                                     std::size_t largest) {
    const int fd = static_cast<int>(file);
    // The file's kind is known before a byte is read: a FIFO with a writer or
    // a device such as /dev/urandom would hand over a line, or bytes without
    // end, and is never read, whatever reader asks.
    struct stat info;
    if (LinuxCalls::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileState::NOT_REGULAR;
    }
    largest = limit(first_line_only, largest);
    FileState state = FileState::READ;
    try {
        state =
            read_regular_file(fd, static_cast<std::size_t>(info.st_size), first_line_only, largest);
    } catch (const std::bad_alloc&) {
        // No room for even the limit's bytes: this file cannot be read, the
        // rest of the answer can.
        state = FileState::UNREADABLE;
    }
    ::close(fd);
    if (state != FileState::READ) size_ = 0;
    return state;
}

FileState FileReader::read_regular_file(std::intptr_t file, std::size_t known_size,
                                        bool first_line_only, std::size_t largest) {
    const int fd = static_cast<int>(file);
    // /proc and /sys report a size of 0 or 4096 whatever they hold; a real
    // file's size lets one read do it all. Never more than one byte past the
    // limit is read, or kept room for.
    const std::size_t most = largest + 1;
    if (buffer_.size() < INITIAL_SIZE) buffer_.resize(INITIAL_SIZE);
    if (buffer_.size() < known_size + 1) buffer_.resize(known_size < most ? known_size + 1 : most);

    // All the bytes the file had when opened end the loop: no read is spent
    // on finding its end. (A /proc or /sys file's size is not its content's;
    // such a file is read until read() says it has ended, or the limit.)
    while (size_ == 0 || size_ != known_size) {
        if (size_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        std::size_t room = buffer_.size() - size_;
        // /proc reports a size of 0; sysfs (4096) and real files keep one read.
        if (known_size == 0 && room > PROC_CHUNK) room = PROC_CHUNK;
        if (first_line_only && room > LINE_CHUNK) room = LINE_CHUNK;
        if (room > most - size_) room = most - size_;
        ssize_t got = ::read(fd, buffer_.data() + size_, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            // EIO and the like: what came before is no text of the file.
            return FileState::UNREADABLE;
        }
        if (got == 0) break;
        const char* chunk = buffer_.data() + size_;
        size_ += static_cast<std::size_t>(got);
        if (first_line_only && ended_first_line(chunk, static_cast<std::size_t>(got), largest)) {
            break;
        }
        if (size_ > largest) return FileState::TOO_LARGE;
    }
    return FileState::READ;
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

// A directory that exists but cannot be listed is opened with O_PATH, only
// to reach its entries. getdents64 on a plain descriptor: opendir would add
// an fstat and a heap buffer.
void DirectoryListing::open(std::string_view root, std::string_view name) {
    std::string& path = file_.path_;
    path.assign(root.data(), root.size());
    path.append(name.data(), name.size());
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        state_ = State::LISTED;
    } else if ((error_ = errno) != ENOENT && error_ != ENOTDIR) {
        fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) state_ = State::UNLISTABLE;
    }
    handle_ = fd;
}

DirectoryListing::~DirectoryListing() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

const char* DirectoryListing::next_opened() {
    if (state_ != State::LISTED || ended_) return nullptr;
    for (;;) {
        while (entries_offset_ < entries_size_) {
            const auto* entry =
                reinterpret_cast<const struct dirent64*>(entries_ + entries_offset_);
            entries_offset_ += entry->d_reclen;
            const char* name = entry->d_name;
            const bool dot_or_dot_dot =
                name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
            if (!dot_or_dot_dot) return name;
        }
        const ssize_t got =
            LinuxCalls::getdents64(static_cast<int>(handle_), entries_, sizeof entries_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) cut_short_ = true;
        if (got <= 0) {
            ended_ = true;
            entries_size_ = entries_offset_ = 0;
            return nullptr;
        }
        entries_size_ = static_cast<std::size_t>(got);
        entries_offset_ = 0;
    }
}

bool DirectoryListing::read_opened(const char* relative, bool first_line_only,
                                   std::size_t largest) {
    if (handle_ < 0) {
        file_.size_ = 0;
        return false;
    }
    return file_.read_file(handle_, relative, first_line_only, largest) == FileState::READ;
}

bool DirectoryListing::exists_opened(const char* relative) {
    struct stat info;
    return handle_ >= 0 && LinuxCalls::fstatat(static_cast<int>(handle_), relative, &info, 0) == 0;
}

bool DirectoryListing::exists_at(const char* path) {
    struct stat info;
    return LinuxCalls::fstatat(AT_FDCWD, path, &info, 0) == 0;
}

FileState DirectoryListing::why_missing(const std::string& path) const {
    struct stat info;
    if (error_ == ENOTDIR && LinuxCalls::stat(path.c_str(), &info) == 0) {
        return FileState::NOT_REGULAR;
    }
    return error_ == ENOENT || error_ == ENOTDIR ? FileState::ABSENT : FileState::UNREADABLE;
}

}  // namespace CorvaneLib
