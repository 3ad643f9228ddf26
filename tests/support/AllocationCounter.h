#pragma once

// Counts the heap allocations a thread makes (malloc, calloc, realloc, the aligned
// forms and every operator new), so a test can show that a stretch of code on that
// thread allocates nothing; and can fill every block the heap hands out with a NaN
// pattern, so a test can show that nothing reads memory before writing it.
//
// In a plain build the C library's allocation functions are replaced (operator new
// reaches them through malloc). Under AddressSanitizer or ThreadSanitizer, which own
// the heap, the count goes through the sanitizer's allocation hooks instead.

namespace allocations
{
    /** False where this build cannot count (neither glibc nor a sanitizer heap). */
    bool available();

    /** Allocations made so far by the calling thread. */
    long count();

    /** While one exists, every block that malloc or operator new returns, on any thread,
        comes filled with 0xFF bytes, which read as NaN floats (calloc still zeroes). */
    struct ScopedNaNFill
    {
        ScopedNaNFill();
        ~ScopedNaNFill();
        ScopedNaNFill (const ScopedNaNFill&) = delete;
        ScopedNaNFill& operator= (const ScopedNaNFill&) = delete;
    };
}
