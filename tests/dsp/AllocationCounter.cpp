/*
 * Replaces the C library's malloc, calloc and realloc so that each call adds one to a shared
 * counter before forwarding to glibc's internal entry points. While a ScopedNaNFill exists, malloc
 * also fills what it returns with 0xFF bytes. Where counting is off, the same interface is kept as
 * stubs.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if MARROWTIDE_COUNTS_ALLOCATIONS

namespace
{
    std::atomic<long> counter { 0 };
    std::atomic<bool> fillWithNaN { false };
}

// glibc's own entry points, which the definitions below forward to once they have counted.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

extern "C" void* malloc (std::size_t bytes) noexcept
{
    counter.fetch_add (1, std::memory_order_relaxed);
    void* block = __libc_malloc (bytes);
    // Only malloc's blocks are filled: calloc must hand out zeroed memory, and realloc has to keep
    // the block's contents.
    if (block != nullptr && fillWithNaN.load (std::memory_order_relaxed))
        std::memset (block, 0xFF, bytes);
    return block;
}

extern "C" void* calloc (std::size_t count, std::size_t bytes) noexcept
{
    counter.fetch_add (1, std::memory_order_relaxed);
    return __libc_calloc (count, bytes);
}

extern "C" void* realloc (void* block, std::size_t bytes) noexcept
{
    counter.fetch_add (1, std::memory_order_relaxed);
    return __libc_realloc (block, bytes);
}

long allocations::count() { return counter.load (std::memory_order_relaxed); }
allocations::ScopedNaNFill::ScopedNaNFill() { fillWithNaN.store (true, std::memory_order_relaxed); }
allocations::ScopedNaNFill::~ScopedNaNFill() { fillWithNaN.store (false, std::memory_order_relaxed); }

#else

// Always 0 here, so a before-and-after difference of counts is 0 and shows nothing.
long allocations::count() { return 0; }
allocations::ScopedNaNFill::ScopedNaNFill() {}
allocations::ScopedNaNFill::~ScopedNaNFill() {}

#endif
