#pragma once

#include <limits.h>

#include <cstring>
#include <string>
#include <string_view>

// Windows has no NAME_MAX; its file names have at most 255 UTF-16 units,
// which a longer UTF-8 text takes on the heap.
#ifndef NAME_MAX
#define NAME_MAX 255
#endif

namespace CorvaneLib {

// "<entry>/<member>", relative to a directory that has been listed, for
// openat and fstatat. The kernel's names have at most NAME_MAX bytes and are
// built on the stack; a longer one (a FUSE file system allows them) on the
// heap.
class EntryPath {
public:
    // Room for a member name, "/capacity" and the like, and its terminator.
    static const std::size_t MEMBER_ROOM = 16;

    explicit EntryPath(std::string_view entry) : text_(buffer_), size_(entry.size()) {
        if (size_ + MEMBER_ROOM > sizeof buffer_) {
            long_text_.resize(size_ + MEMBER_ROOM);
            text_ = &long_text_[0];
        }
        std::memcpy(text_, entry.data(), size_);
        text_[size_] = '\0';
    }
    EntryPath(const EntryPath&) = delete;
    EntryPath& operator=(const EntryPath&) = delete;

    // The entry itself.
    const char* entry() {
        text_[size_] = '\0';
        return text_;
    }

    // The entry's `member`, e.g. "/status": shorter than MEMBER_ROOM.
    const char* member(std::string_view member) {
        std::memcpy(text_ + size_, member.data(), member.size());
        text_[size_ + member.size()] = '\0';
        return text_;
    }

private:
    char buffer_[NAME_MAX + MEMBER_ROOM];
    std::string long_text_;
    char* text_;
    std::size_t size_;
};

}  // namespace CorvaneLib
