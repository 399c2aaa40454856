#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread and plain: an atomic increment would add to every measured call.
thread_local std::size_t allocation_count = 0;
thread_local std::size_t deallocation_count = 0;

void* allocate(std::size_t size) {
    ++allocation_count;
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void release(void* memory) {
    if (memory == nullptr) return;
    ++deallocation_count;
    std::free(memory);
}
}  // namespace

std::size_t AllocationCounter::allocations() { return allocation_count; }
std::size_t AllocationCounter::deallocations() { return deallocation_count; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocation_count;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocation_count;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
