#pragma once
// Counts what a program asks operator new for: include in one source file of a test
// or benchmark program, whose every allocation then goes through here.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace CountingNew {

inline std::atomic<long long> g_nBlocks{0};
inline std::atomic<long long> g_nBytes{0};
// The bytes of the blocks given out and not yet given back, as malloc sized them.
inline std::atomic<long long> g_nLive{0};

inline void *Taken(void *block)
{
    if (block)
        g_nLive.fetch_add((long long)malloc_usable_size(block), std::memory_order_relaxed);
    return block;
}

inline void Give(void *block)
{
    if (block)
        g_nLive.fetch_sub((long long)malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace CountingNew

// The replacements pair malloc with free throughout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size)
{
    CountingNew::g_nBlocks.fetch_add(1, std::memory_order_relaxed);
    CountingNew::g_nBytes.fetch_add((long long)size, std::memory_order_relaxed);
    if (void *block = CountingNew::Taken(std::malloc(size ? size : 1)))
        return block;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

// Asked by the standard library's temporary buffers (a stable sort's).
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    CountingNew::g_nBlocks.fetch_add(1, std::memory_order_relaxed);
    CountingNew::g_nBytes.fetch_add((long long)size, std::memory_order_relaxed);
    return CountingNew::Taken(std::malloc(size ? size : 1));
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void *block, const std::nothrow_t &) noexcept
{
    CountingNew::Give(block);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    CountingNew::Give(block);
}

void operator delete(void *block) noexcept
{
    CountingNew::Give(block);
}

void operator delete[](void *block) noexcept
{
    CountingNew::Give(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    CountingNew::Give(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    CountingNew::Give(block);
}

#pragma GCC diagnostic pop
