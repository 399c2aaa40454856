#pragma once

#include <string>
#include <vector>

// The least a query can cost: open, read to the end into a buffer kept
// between calls, close. Returns the bytes read, summed over `paths`.
class BareRead {
public:
    std::size_t read(const std::vector<std::string>& paths);

private:
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
};
