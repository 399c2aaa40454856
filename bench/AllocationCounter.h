#pragma once

#include <cstddef>

// Counts the calls of the global operator new and delete on this thread. The
// benchmark program replaces them, so the library's allocations count too.
namespace AllocationCounter {

std::size_t allocations();
std::size_t deallocations();

}  // namespace AllocationCounter
