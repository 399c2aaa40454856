// What FileReader does alike on every system; each system's side of the
// file access is in linux/FileReader.cpp or win32/FileReader.cpp.
#include "system/FileReader.h"

#include <algorithm>
#include <cstring>

namespace CorvaneLib {

namespace {
// Lets several readers on one thread share a single reading of the machine's files. A thread-local
// pointer names the ReadOnce in force. While it is null, FileReader and DirectoryListing go
// straight to the system; while it is set, they answer from the maps that ReadOnce fills on first
// use of each path. A ReadOnce must be destroyed on the thread that made it, and after every
// DirectoryListing that took a listing from it.
const std::size_t KEPT_SIZE = 1024 * 1024;  // larger buffers are released after use

// This thread's ReadOnce, or null.
thread_local ReadOnce* reading_once = nullptr;

// Makes no ReadOnce this thread's while it lasts: what one reads for itself.
class OnItsOwn {
public:
    // Saving the pointer, not just clearing it, lets the destructor restore it on every way out,
    // exceptions included.
    OnItsOwn() : kept_(reading_once) { reading_once = nullptr; }
    ~OnItsOwn() { reading_once = kept_; }
    OnItsOwn(const OnItsOwn&) = delete;
    OnItsOwn& operator=(const OnItsOwn&) = delete;

private:
    ReadOnce* kept_;
};
}  // namespace

bool FileReader::read(const std::string& path, bool first_line_only, std::size_t largest) {
    return read_path(path.c_str(), first_line_only, largest, false) == FileState::READ;
}

FileState FileReader::read_path(const char* path, bool first_line_only, std::size_t largest,
                                bool with_reason) {
    ReadOnce* once = reading_once;
    if (once == nullptr)
        return read_file(NO_DIRECTORY, path, first_line_only, largest, with_reason);
    const std::size_t most = limit(first_line_only, largest);
    const ReadOnce::File& file = once->file(path);
    // Bytes past the reading's limit were not kept: a read that could still
    // take the file (its first line, a larger limit) reads it on its own.
    if (file.state == FileState::TOO_LARGE && (first_line_only || most > ReadOnce::LIMIT)) {
        // For a 5 MiB file, a first-line read or one allowing 8 MiB comes here, while a whole-file
        // read at the usual 4 MiB falls through and gives TOO_LARGE.
        return read_file(NO_DIRECTORY, path, first_line_only, largest, with_reason);
    }
    // Set before any failure return, so that text() is empty and not the previous file's.
    size_ = 0;
    if (file.state != FileState::READ) return file.state;
    // As a read of these bytes would end: at the limit, or for a first line
    // at its line break within the limit (the text then its first line and
    // perhaps more).
    std::size_t kept = file.bytes.size();
    if (first_line_only) {
        const std::size_t line_break = file.bytes.find('\n');
        // With a limit of 4096 and 10000 bytes held, a break at index 4095 keeps 4096 bytes; one
        // at index 4096 makes a line of 4097, so kept stays 10000 and the result is TOO_LARGE.
        if (line_break != std::string::npos && line_break < most) kept = std::min(kept, most);
    }
    if (kept > most) return FileState::TOO_LARGE;
    if (buffer_.size() < kept) buffer_.resize(kept);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (kept > 0) std::memcpy(buffer_.data(), file.bytes.data(), kept);
    size_ = kept;
    return FileState::READ;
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
    return read_path(path.c_str(), false, largest, true);
}

bool FileReader::ended_first_line(const char* chunk, std::size_t got, std::size_t largest) {
    const void* line_break = std::memchr(chunk, '\n', got);
    if (line_break == nullptr) return false;
    // Counted from the start of the buffer, since the line may have begun in an earlier chunk;
    // `chunk` must therefore point into buffer_.
    const auto line_size =
        static_cast<std::size_t>(static_cast<const char*>(line_break) - buffer_.data()) + 1;
    if (line_size > largest) return false;
    if (size_ > largest) size_ = largest;
    return true;
}

void FileReader::trim() {
    if (buffer_.size() > KEPT_SIZE) {
        // Swapping with an empty vector frees the memory, which clear() would not. Views taken
        // from text() dangle afterwards.
        std::vector<char>().swap(buffer_);
        size_ = 0;
    }
}

DirectoryListing::DirectoryListing(FileReader& file, std::string_view root, std::string_view name)
    : file_(file) {
    ReadOnce* once = reading_once;
    if (once == nullptr) {
        open(root, name);
        return;
    }
    once_path_.assign(root.data(), root.size());
    once_path_.append(name.data(), name.size());
    // The path is the map's key, so the slash is added only after the lookup. The pointer stays
    // good while other paths are listed, because std::map does not move its elements.
    once_ = &once->listing(once_path_);
    once_path_ += '/';
    state_ = once_->state;
}

const char* DirectoryListing::next() {
    if (once_ == nullptr) return next_opened();
    if (state_ != State::LISTED || ended_) return nullptr;
    if (once_next_ < once_->names.size()) return once_->names[once_next_++].c_str();
    ended_ = true;
    cut_short_ = once_->cut_short;
    return nullptr;
}

bool DirectoryListing::read(const char* relative, bool first_line_only, std::size_t largest) {
    if (once_ == nullptr) return read_opened(relative, first_line_only, largest);
    if (state_ == State::MISSING) {
        file_.size_ = 0;
        return false;
    }
    const std::size_t length = once_path_.size();
    once_path_ += relative;
    const FileState state = file_.read_path(once_path_.c_str(), first_line_only, largest, false);
    // Cuts the path back to the directory and its slash for the next member.
    once_path_.resize(length);
    return state == FileState::READ;
}

bool DirectoryListing::exists(const char* relative) {
    if (once_ == nullptr) return exists_opened(relative);
    if (state_ == State::MISSING) return false;
    const std::size_t length = once_path_.size();
    once_path_ += relative;
    // Asked of the system each time; a ReadOnce keeps no answers for this test.
    const bool there = exists_at(once_path_.c_str());
    once_path_.resize(length);
    return there;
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
    return listing.once_ != nullptr ? listing.once_->missing : listing.why_missing(path);
}

ReadOnce::ReadOnce() : outer_(reading_once) {
    // Only the outermost ReadOnce installs itself, and only that one clears the pointer; a nested
    // one's maps stay empty.
    if (outer_ == nullptr) reading_once = this;
}

ReadOnce::~ReadOnce() {
    if (outer_ == nullptr) reading_once = nullptr;
}

const ReadOnce::File& ReadOnce::file(const std::string& path) {
    const auto found = files_.find(path);
    if (found != files_.end()) return found->second;
    File read;
    // Calls read_file, as read_path would come straight back here. The reason is always asked for,
    // because the result, failures included, also serves later callers who want it.
    read.state = reader_.read_file(FileReader::NO_DIRECTORY, path.c_str(), false, LIMIT, true);
    if (read.state == FileState::READ)
        read.bytes.assign(reader_.text().data(), reader_.text().size());
    // Must follow the copy above, since trimming can empty text().
    reader_.trim();
    return files_.emplace(path, std::move(read)).first->second;
}

const OnceListing& ReadOnce::listing(const std::string& path) {
    const auto found = listings_.find(path);
    if (found != listings_.end()) return found->second;
    OnceListing listed;
    {
        // Without this, the DirectoryListing below would find this ReadOnce and call listing() for
        // the same path again, without end. Declared first, it is destroyed last, after the
        // directory is closed.
        OnItsOwn own;
        DirectoryListing directory(reader_, path, "");
        listed.state = directory.state();
        if (listed.state == DirectoryListing::State::LISTED) {
            while (const char* name = directory.next()) listed.names.emplace_back(name);
            listed.cut_short = directory.cut_short();
        } else if (listed.state == DirectoryListing::State::MISSING) {
            listed.missing = directory.why_missing(path);
        }
    }
    return listings_.emplace(path, std::move(listed)).first->second;
}

}  // namespace CorvaneLib
