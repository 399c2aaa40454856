#include "ReplayTree.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {

// An absolute path of plain names: "/a/b", never "/", "//", "/./" or "/../".
bool plain_path(const std::string& path) {
    if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
    if (path.find('\0') != std::string::npos) return false;
    std::size_t start = 1;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// mkdir -p below a directory that exists.
bool make_directories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (::mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool make_parent(const std::string& path) {
    return make_directories(path.substr(0, path.rfind('/')));
}

bool write_file(const std::string& path, const std::string& bytes) {
    if (!make_parent(path)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

int base64_digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard base64 with padding; false for anything else.
bool decode_base64(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int digits[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                digits[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return false;  // '=' only at the very end
            digits[k] = base64_digit(c);
            if (digits[k] < 0) return false;
        }
        const unsigned value = digits[0] << 18 | digits[1] << 12 | digits[2] << 6 | digits[3];
        bytes += static_cast<char>(value >> 16 & 0xFF);
        if (padding < 2) bytes += static_cast<char>(value >> 8 & 0xFF);
        if (padding < 1) bytes += static_cast<char>(value & 0xFF);
    }
    return true;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

}  // namespace

ReplayTree::~ReplayTree() {
    if (!root_.empty()) ::nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

bool ReplayTree::fail(const std::string& why) {
    error_ = why;
    return false;
}

bool ReplayTree::build(const std::string& report_text) {
    const Json report = Json::parse(report_text, nullptr, false);
    if (report.is_discarded() || !report.is_object()) return fail("not a JSON object");
    if (!report.contains("format") || report["format"] != 1) {
        return fail("not a machine report of format 1");
    }
    const Json& files = report.value("files", Json::object());
    const Json& directories = report.value("directories", Json::object());
    if (!files.is_object() || !directories.is_object()) return fail("\"files\" is not an object");
    const Json& system = report.value("system", Json::object());
    if (system.is_object() && system.contains("kernel") && system["kernel"].is_string()) {
        kernel_release_ = system["kernel"].get<std::string>();
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                          "/corvane-replay-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) {
        return fail("cannot make a directory for the replay: " + std::string(std::strerror(errno)));
    }
    root_ = pattern;

    for (const auto& [path, entry] : directories.items()) {
        if (!plain_path(path) || !entry.is_object()) return fail("bad directory entry " + path);
        if (entry.contains("entries")) {
            if (!entry["entries"].is_array()) return fail("bad entries of " + path);
            if (!make_directories(root_ + path)) return fail("cannot make " + path);
            for (const Json& name : entry["entries"]) {
                if (!name.is_string() || !plain_path("/" + name.get<std::string>())) {
                    return fail("bad entry name in " + path);
                }
                if (!make_directories(root_ + path + "/" + name.get<std::string>())) {
                    return fail("cannot make an entry of " + path);
                }
            }
        } else if (entry.value("state", "") == "not a directory") {
            if (!write_file(root_ + path, "")) return fail("cannot make " + path);
        } else if (entry.value("state", "") != "absent") {
            not_rebuilt_.push_back(path);
        }
    }

    for (const auto& [path, entry] : files.items()) {
        if (!plain_path(path) || !entry.is_object()) return fail("bad file entry " + path);
        const std::string target = root_ + path;
        std::string bytes;
        if (entry.contains("content") && entry["content"].is_string()) {
            if (!write_file(target, entry["content"].get<std::string>())) {
                return fail("cannot write " + path);
            }
        } else if (entry.contains("content_base64") && entry["content_base64"].is_string()) {
            if (!decode_base64(entry["content_base64"].get<std::string>(), bytes)) {
                return fail("bad base64 in " + path);
            }
            if (!write_file(target, bytes)) return fail("cannot write " + path);
        } else {
            const std::string state = entry.value("state", "");
            if (state == "not a regular file" || state == "unreadable") {
                if (!make_parent(target) || ::mkfifo(target.c_str(), 0644) != 0) {
                    return fail("cannot make " + path);
                }
            } else if (state != "absent") {
                not_rebuilt_.push_back(path);
            }
        }
    }
    return true;
}
