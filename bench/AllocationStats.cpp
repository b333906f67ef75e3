// Memory statistics: mallinfo2 for the bytes in use, and a replacement of the global operator
// new and delete that, while counting, keeps the bytes held and their peak. The replacement is
// linked into the benchmark program, so the libraries' allocations go through it too.
#include "AllocationStats.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

bool counting = false;  // whether allocations are counted now
long long held = 0;     // bytes taken less bytes given back since counting started
long long peak = 0;     // most of held since counting started

void Count(void* block) {
    if (counting) {
        held += static_cast<long long>(malloc_usable_size(block));
        if (held > peak) {
            peak = held;
        }
    }
}

void* Allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) {
        throw std::bad_alloc();
    }
    Count(block);
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (!block) {
        throw std::bad_alloc();
    }
    Count(block);
    return block;
}

void Release(void* block) noexcept {
    if (block) {
        if (counting) {
            held -= static_cast<long long>(malloc_usable_size(block));
        }
        std::free(block);
    }
}

}  // namespace

namespace DiredozBench {

std::size_t AllocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void StartCounting() {
    held = 0;
    peak = 0;
    counting = true;
}

long long StopCounting() {
    counting = false;
    return peak;
}

}  // namespace DiredozBench

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
