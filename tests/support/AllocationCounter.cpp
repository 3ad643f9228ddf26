/*
 * Counts heap allocations per thread and can fill each new block with 0xFF bytes. Under a
 * sanitizer it does this through hooks registered during static initialization; under glibc it
 * replaces the malloc family with versions that forward to glibc's own entry points; anywhere else
 * it only reports that counting is unavailable. Every path ends in noteAllocation, which bumps a
 * thread_local counter and fills the block while the shared flag is set. A test reads count before
 * and after a stretch of code on the same thread and compares the two.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define MARROWTIDE_SANITIZER_HEAP 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define MARROWTIDE_SANITIZER_HEAP 1
 #endif
#endif

namespace
{
    // A trivially constructed thread_local: reading it allocates nothing, which
    // matters inside an allocation function.
    thread_local long allocationsOnThisThread = 0;
    // Shared by all threads, so one ScopedNaNFill affects allocations everywhere; relaxed ordering
    // suffices because the flag guards no other data.
    std::atomic<bool> fillWithNaN { false };

    void noteAllocation (void* block, std::size_t bytes, bool fill) noexcept
    {
        ++allocationsOnThisThread;
        // bytes is the size that was asked for, so the fill never runs past the caller's block.
        if (fill && block != nullptr && fillWithNaN.load (std::memory_order_relaxed))
            std::memset (block, 0xFF, bytes);
    }
}

#if defined(MARROWTIDE_SANITIZER_HEAP)

// The sanitizer runtimes' hook registration (GCC ships no header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onMalloc) (const volatile void*, std::size_t),
                                                          void (*onFree) (const volatile void*));

namespace
{
    // The sanitizer calls this for every block its heap hands out, before the caller
    // sees it (calloc zeroes the block afterwards).
    void onMalloc (const volatile void* block, std::size_t bytes)
    {
        // memset needs a plain pointer, so the sanitizer's const volatile one is cast.
        noteAllocation (const_cast<void*> (block), bytes, true);
    }

    // Frees are not counted, so the count only ever rises.
    void onFree (const volatile void*) {}

    // A namespace-scope initializer, so the hooks go in during static initialization; a nonzero
    // return means they were accepted.
    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
}

bool allocations::available() { return hooksInstalled != 0; }

#elif defined(__GLIBC__)

// glibc's own entry points, which these replacements forward to once they have counted.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);

extern "C" void* malloc (std::size_t bytes) noexcept
{
    void* block = __libc_malloc (bytes);
    // A failed call that returns null still counts as an allocation.
    noteAllocation (block, bytes, true);
    return block;
}

extern "C" void* calloc (std::size_t count, std::size_t bytes) noexcept
{
    void* block = __libc_calloc (count, bytes);
    // A size of 0 and no fill, so calloc's zeroing is never overwritten.
    noteAllocation (block, 0, false);
    return block;
}

extern "C" void* realloc (void* block, std::size_t bytes) noexcept
{
    void* moved = __libc_realloc (block, bytes);
    // No fill, which would destroy the contents realloc keeps; shrinking counts as an allocation
    // too.
    noteAllocation (moved, 0, false);
    return moved;
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t bytes) noexcept
{
    void* block = __libc_memalign (alignment, bytes);
    noteAllocation (block, bytes, true);
    return block;
}

extern "C" void* memalign (std::size_t alignment, std::size_t bytes) noexcept
{
    // Routed through aligned_alloc, so a call is counted and filled once.
    return aligned_alloc (alignment, bytes);
}

extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t bytes) noexcept
{
    // The alignment must be a power of two and at least pointer-sized; for example, 24 fails
    // because 24 & 23 is 16.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = aligned_alloc (alignment, bytes);
    if (block == nullptr)
        return ENOMEM;
    *result = block;
    return 0;
}

bool allocations::available() { return true; }

#else

bool allocations::available() { return false; }

#endif

// Reads only the calling thread's counter; other threads' allocations never show up here.
long allocations::count() { return allocationsOnThisThread; }
// The flag is a single switch, so the first destructor to run turns the fill off.
allocations::ScopedNaNFill::ScopedNaNFill() { fillWithNaN.store (true, std::memory_order_relaxed); }
allocations::ScopedNaNFill::~ScopedNaNFill() { fillWithNaN.store (false, std::memory_order_relaxed); }
