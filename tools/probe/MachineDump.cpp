#include "MachineDump.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "report/MachineFiles.h"

using CorvaneLib::FileState;
using CorvaneLib::MachineFiles;
using CorvaneLib::ReportedDirectory;
using CorvaneLib::ReportedFile;

namespace {

const std::size_t MAX_FILE_SIZE = 4 << 20;

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

Descriptor open_directory_at(int parent, const char* name) {
    return Descriptor(
        ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// True when the directory open at `fd` holds nothing.
bool is_empty(int fd) {
    const int copy = ::dup(fd);
    if (copy < 0) return false;
    DIR* directory = ::fdopendir(copy);
    if (directory == nullptr) {
        ::close(copy);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(directory);
    return empty;
}

// Writes below one directory, opened once: every level below it is made
// with mkdirat and entered with O_NOFOLLOW, every file made with O_EXCL, so
// nothing is written through a link, whoever made one there.
class Dump {
public:
    // Makes `dir`, or takes it when it is an empty directory of the caller's
    // own (not a link to one).
    bool open(const std::string& dir) {
        dir_ = dir;
        while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
        const bool made = ::mkdir(dir_.c_str(), 0755) == 0;
        if (!made && errno != EEXIST) return fail(dir_);
        root_ = open_directory_at(AT_FDCWD, dir_.c_str());
        if (!root_.ok()) return fail(dir_);
        struct stat info;
        if (!made && (::fstat(root_.get(), &info) != 0 || info.st_uid != ::geteuid() ||
                      !is_empty(root_.get()))) {
            result_.error = "cannot write " + dir_ +
                            ": it is there already; give a new directory or an empty one of "
                            "your own";
            return false;
        }
        return true;
    }

    // Makes the directory `path` ("/sys/class/power_supply") and each level
    // above it; its descriptor, or none (with the error set).
    Descriptor make_directories(const std::string& path) {
        Descriptor level(::dup(root_.get()));
        std::size_t start = 1;
        while (level.ok() && start < path.size()) {
            std::size_t slash = path.find('/', start);
            if (slash == std::string::npos) slash = path.size();
            const std::string name = path.substr(start, slash - start);
            if (::mkdirat(level.get(), name.c_str(), 0755) != 0 && errno != EEXIST) break;
            level = open_directory_at(level.get(), name.c_str());
            start = slash + 1;
        }
        if (!level.ok() || start < path.size()) {
            fail(dir_ + path);
            return Descriptor();
        }
        return level;
    }

    void directory(const ReportedDirectory& listed) {
        if (!ok() || listed.state != FileState::READ) return;
        const Descriptor made = make_directories(listed.path);
        for (const std::string& name : listed.names) {
            if (!made.ok()) return;
            if (::mkdirat(made.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
                fail(dir_ + listed.path + "/" + name);
                return;
            }
        }
    }

    void file(const ReportedFile& file) {
        if (!ok() || (file.state != FileState::READ && !file.link_to_nothing)) return;
        const std::size_t slash = file.path.rfind('/');
        const Descriptor parent = make_directories(file.path.substr(0, slash));
        if (!parent.ok()) return;
        const std::string name = file.path.substr(slash + 1);
        if (file.link_to_nothing) {  // there for a reader that asks, as on the machine
            if (::symlinkat("nothing-here", parent.get(), name.c_str()) != 0) {
                fail(dir_ + file.path);
            }
            return;
        }
        const Descriptor out(::openat(parent.get(), name.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!out.ok() || !write_all(out.get(), file.bytes)) {
            fail(dir_ + file.path);
            return;
        }
        result_.copied.push_back(file.path);
    }

    bool ok() const { return result_.error.empty(); }
    DumpResult result() { return result_; }

private:
    static bool write_all(int fd, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }

    bool fail(const std::string& path) {
        if (ok()) result_.error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }

    std::string dir_;
    Descriptor root_;
    DumpResult result_;
};

}  // namespace

DumpResult dump_machine(const std::string& dir) {
    Dump dump;
    if (!dump.open(dir)) return dump.result();
    // The report's own files, with its privacy rules: one path for both.
    const MachineFiles files = MachineFiles::collect("", MAX_FILE_SIZE);
    for (const ReportedDirectory& listed : files.directories) dump.directory(listed);
    for (const ReportedFile& file : files.files) dump.file(file);
    return dump.result();
}
