#pragma once

#include <atomic>

/** A parameter's plain value as the audio thread last applied it, so that a
    block applies only what changed since. The source is the parameter's raw
    value, which any thread may change; `applied` belongs to the audio thread
    (and to prepareToPlay, while no block runs).
*/
class FollowedValue
{
public:
    void follow (std::atomic<float>* source) noexcept { value = source; }

    /** The value as it is now, taken as applied. */
    float take() noexcept
    {
        applied = value->load (std::memory_order_relaxed);
        return applied;
    }

    /** Whether the value moved since it was last taken; if so it is taken. */
    bool changed() noexcept
    {
        const float now = value->load (std::memory_order_relaxed);

        if (now == applied)
            return false;

        applied = now;
        return true;
    }

    float lastTaken() const noexcept { return applied; }

    /** The value as it is now, not taken: for any thread. */
    float current() const noexcept { return value->load (std::memory_order_relaxed); }

private:
    std::atomic<float>* value = nullptr;
    float applied = 0.0f;
};
