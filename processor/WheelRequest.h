#pragma once

#include "Relaxed.h"
#include "WheelState.h"
#include <atomic>
#include <cstdint>

/** Moves that other threads ask of one wheel: a new range, a jump to a value,
    a reload from the parameters. The audio thread steps the wheel by reading
    and writing back several fields per sample, so a jump written from outside
    between that read and that write would be lost; instead the move is posted
    here and the audio thread applies it at the start of its next block.

    Writers: any thread (message thread, host threads, the audio thread outside
    a block). Reader: the audio thread, once per block. Lock-free and
    allocation-free on both sides. One slot: a later request of the same kind
    replaces an earlier one still pending, which is what the latest wins means
    for a wheel. With nothing pending, take() returns at once.
*/
class WheelRequest
{
public:
    /** setRange, then a jump to the target. */
    void requestRange (double semitones) noexcept
    {
        range.set (semitones);
        post (rangeBit);
    }

    /** value = v, then a jump to the target. */
    void requestJumpTo (double v) noexcept
    {
        value.set (v);
        post (valueBit);
    }

    /** The wheel from its parameters, at rest (a restored state). */
    void requestReload() noexcept { post (reloadBit); }

    /** Drops what is pending: prepareToPlay reloads the wheel from its parameters anyway. */
    void discard() noexcept { pending.store (0, std::memory_order_relaxed); }

    bool isPending() const noexcept { return pending.load (std::memory_order_relaxed) != 0; }

    /** Audio thread: applies what is pending to the wheel, in the order range,
        value, jump, reload; `reload` does the last. */
    template <typename Reload>
    void apply (WheelState& wheel, Reload&& reload) noexcept
    {
        const uint32_t bits = pending.exchange (0, std::memory_order_acquire);

        if (bits == 0)
            return;

        if ((bits & rangeBit) != 0)
            wheel.setRange (range.get());

        if ((bits & valueBit) != 0)
            wheel.value = value.get();

        if ((bits & (rangeBit | valueBit)) != 0)
            wheel.jumpToTarget();

        if ((bits & reloadBit) != 0)
            reload();
    }

private:
    static constexpr uint32_t rangeBit = 1, valueBit = 2, reloadBit = 4;

    void post (uint32_t bit) noexcept { pending.fetch_or (bit, std::memory_order_release); }

    static_assert (std::atomic<uint32_t>::is_always_lock_free);

    std::atomic<uint32_t> pending { 0 };
    Relaxed<double> range { 0.0 };
    Relaxed<double> value { 0.0 };
};
