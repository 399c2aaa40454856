#include "Runtime.h"

#include <sys/stat.h>

#include <string_view>

#include "system/FileReader.h"

namespace {

const std::size_t MAX_SIZE = 64 * 1024;  // os-release files are a few hundred bytes

// The bytes of a regular file, or false when it is missing, of another
// kind, or larger than any os-release file.
bool read_small_file(const std::string& path, std::string& bytes) {
    CorvaneLib::FileReader reader;
    if (reader.read_at_most(path, MAX_SIZE) != CorvaneLib::FileState::READ) return false;
    bytes.assign(reader.text().data(), reader.text().size());
    return true;
}

bool is_present(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value of `key` in os-release text, as the library reads one: the last
// line of the key wins, blanks trimmed, one pair of double quotes removed.
std::string os_release_value(std::string_view text, std::string_view key) {
    std::string_view found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.substr(0, equals) != key) continue;
        std::string_view value = trim(line.substr(equals + 1));
        if (value.empty()) continue;
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        found = value;
    }
    return std::string(found);
}

}  // namespace

Runtime read_runtime(const std::string& root) {
    Runtime runtime;
    const std::string manager_path = root + "/run/host/container-manager";
    runtime.in_container = is_present(root + "/run/host/os-release") || is_present(manager_path);
    if (!runtime.in_container) return runtime;

    std::string bytes;
    if (read_small_file(manager_path, bytes)) {
        runtime.manager = std::string(trim(std::string_view(bytes).substr(0, bytes.find('\n'))));
    }
    // The container's own file, by the os-release standard's order.
    if (read_small_file(root + "/etc/os-release", bytes) ||
        read_small_file(root + "/usr/lib/os-release", bytes)) {
        runtime.name = os_release_value(bytes, "NAME");
        runtime.version_id = os_release_value(bytes, "VERSION_ID");
    }
    return runtime;
}
