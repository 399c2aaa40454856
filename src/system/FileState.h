#pragma once

namespace CorvaneLib {

// What a path held when it was read.
enum class FileState {
    READ,         // a regular file, read whole; a directory, listed
    ABSENT,       // nothing there
    UNREADABLE,   // there, but it could not be opened or read
    NOT_REGULAR,  // a FIFO, a device, a directory where a file was expected (or
                  // the other way round): never opened for reading
    TOO_LARGE,    // more bytes than the caller has room for
};

}  // namespace CorvaneLib
