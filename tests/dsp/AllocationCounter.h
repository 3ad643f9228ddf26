#pragma once

// Counts heap allocations made through malloc, calloc and realloc (operator new goes
// through malloc too) by every thread of the test program, so a test can show that a
// stretch of code allocates nothing, and can fill every block malloc hands out with a NaN
// pattern, so a test can show that nothing reads memory before writing it. Not available
// under a sanitizer, which owns malloc.

#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define MARROWTIDE_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define MARROWTIDE_COUNTS_ALLOCATIONS 0
 #endif
#endif
#if ! defined(MARROWTIDE_COUNTS_ALLOCATIONS) && defined(__GLIBC__)
 #define MARROWTIDE_COUNTS_ALLOCATIONS 1
#elif ! defined(MARROWTIDE_COUNTS_ALLOCATIONS)
 #define MARROWTIDE_COUNTS_ALLOCATIONS 0
#endif

namespace allocations
{
    long count();

    /** While one exists, every block that malloc returns (on any thread) comes filled with
        0xFF bytes, which read as NaN floats. Does nothing where allocations are not counted. */
    struct ScopedNaNFill
    {
        ScopedNaNFill();
        ~ScopedNaNFill();
        ScopedNaNFill (const ScopedNaNFill&) = delete;
        ScopedNaNFill& operator= (const ScopedNaNFill&) = delete;
    };
}
