#pragma once

#include <cstdint>

/** Fixed-length sample delay: every tick stores one sample and returns the one
    stored exactly `size` ticks earlier.

    One writer and one reader, the same thread: the audio thread ticks it, and
    setSize()/clear() run only while no audio callback is running.
*/
class RingBuffer
{
public:
    RingBuffer();
    ~RingBuffer();

    RingBuffer (const RingBuffer&) = delete;
    RingBuffer& operator= (const RingBuffer&) = delete;

    /** Reallocates for a delay of n samples (always, even for the current size) and silences it. */
    void setSize (int n);

    /** Silences the stored samples; writeIndex stays where it is. */
    void clear();

    /** Returns the sample passed in `size` ticks earlier and stores x in its place. */
    float tick (float x) noexcept
    {
        lastOutput = data[writeIndex];
        data[writeIndex] = x;
        if (++writeIndex >= size)
            writeIndex = 0;
        return lastOutput;
    }

    float lastOutput = 0.0f;
    float* data = nullptr;
    int32_t size = 8192;
    int32_t writeIndex = 0;
};
