#pragma once

#include <atomic>

/** A value shared between the audio thread and the message or host threads
    without a lock. Every read and write is a relaxed atomic access: no torn
    values and no data race, and on x86 the same plain loads and stores the
    arithmetic would use anyway. A compound assignment is a load and a store,
    not one atomic step; each field has one writer at a time by design.
*/
template <typename T>
class Relaxed
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "shared fields must be lock-free");

    Relaxed() noexcept : v (T {}) {}
    Relaxed (T initial) noexcept : v (initial) {}
    Relaxed (const Relaxed& other) noexcept : v (other.get()) {}

    T get() const noexcept                       { return v.load (std::memory_order_relaxed); }
    void set (T x) noexcept                      { v.store (x, std::memory_order_relaxed); }

    /** Stores `desired` only if the field still holds `expected`; otherwise
        `expected` receives what it holds. For a writer that must not undo
        another thread's write made between its read and its store. */
    bool compareExchange (T& expected, T desired) noexcept
    {
        return v.compare_exchange_strong (expected, desired, std::memory_order_relaxed);
    }

    operator T() const noexcept                  { return get(); }
    Relaxed& operator= (T x) noexcept            { set (x); return *this; }
    Relaxed& operator= (const Relaxed& o) noexcept { set (o.get()); return *this; }
    Relaxed& operator+= (T x) noexcept           { set (get() + x); return *this; }
    Relaxed& operator-= (T x) noexcept           { set (get() - x); return *this; }

private:
    std::atomic<T> v;
};
