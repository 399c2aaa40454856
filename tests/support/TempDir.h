#pragma once

#include <string>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes. Tests build made-up system trees in
// it ("proc/cpuinfo", "sys/class/power_supply/BAT0/status", ...).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    // path() + "/" + relative
    std::string operator/(const std::string& relative) const;

    // Writes `content` to the file at `relative`, creating its parent directories.
    // Returns the file's full path.
    std::string write(const std::string& relative, const std::string& content) const;

    // Creates the directory at `relative` and its parents; returns its full path.
    std::string make_dir(const std::string& relative) const;

    // Copies the file or directory tree at `source` to `relative`, with
    // writable permissions whatever the source's were; returns the full path.
    std::string copy(const std::string& source, const std::string& relative) const;

    // Creates a symbolic link at `relative` pointing to `target`.
    void symlink(const std::string& target, const std::string& relative) const;

private:
    std::string path_;
};
