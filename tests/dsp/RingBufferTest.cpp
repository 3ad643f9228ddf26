/*
 * Tests the delay line's contract. A ring set to size N returns each input exactly N ticks later,
 * with zeros before that, and mirrors each result in lastOutput. After clear or setSize it starts
 * again from silence: clear keeps writeIndex, while setSize puts it back to 0. Before any setSize
 * the ring has size 8192. expectDelay drives the checks by recording every input and comparing
 * each output with the input from delay ticks earlier.
 */
#include "RingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Ticks `count` samples 1, 2, 3, ... (offset by `first`) through the ring and
    // checks every returned sample against the input `delay` ticks earlier (0 before that),
    // and lastOutput against the returned value.
    void expectDelay (RingBuffer& ring, int delay, int count, float first)
    {
        std::vector<float> in;
        for (int t = 0; t < count; ++t)
        {
            const float x = first + (float) t;
            in.push_back (x);
            const float y = ring.tick (x);
            // Before delay ticks have passed the ring still returns silence. For example, with
            // delay 7, tick 7 is the first to return in[0], which equals first.
            const float expected = t >= delay ? in[(size_t) (t - delay)] : 0.0f;
            ASSERT_EQ (y, expected) << "tick " << t;
            ASSERT_EQ (ring.lastOutput, y);
        }
    }
}

TEST (RingBuffer, DelaysByExactlyItsSize)
{
    for (int size : { 1, 2, 7, 2048, 4096, 8192 })
    {
        SCOPED_TRACE (size);
        RingBuffer ring;
        ring.setSize (size);
        EXPECT_EQ (ring.size, size);
        EXPECT_EQ (ring.writeIndex, 0);
        EXPECT_EQ (ring.lastOutput, 0.0f);
        // 3 * size + 5 ticks wrap the write index at least three times; size 1 gives 8 ticks.
        expectDelay (ring, size, 3 * size + 5, 1.0f);
    }
}

TEST (RingBuffer, UnitImpulseComesOut2048TicksLater)
{
    RingBuffer ring;
    ring.setSize (2048);
    for (int t = 0; t <= 4096; ++t)
    {
        const float y = ring.tick (t == 0 ? 1.0f : 0.0f);
        ASSERT_EQ (y, t == 2048 ? 1.0f : 0.0f) << t;
    }
}

TEST (RingBuffer, ClearAndResizeDiscardTheStoredSamples)
{
    struct Case { const char* name; int size; int ticksBefore; bool resize; int newSize; int expectedWriteIndex; };
    // expectedWriteIndex is the tick count modulo the size when clearing: 21 ticks on 16 leave 5,
    // and 32 wrap back to 0.
    const Case cases[] = {
        { "clear keeps the write position",          16, 21, false, 16, 5 },
        { "clear right after wrapping",              16, 32, false, 16, 0 },
        { "setSize with the same size restarts",     16, 21, true,  16, 0 },
        { "setSize to a longer delay",               16, 21, true,  40, 0 },
        { "setSize to a shorter delay",              16, 21, true,  3,  0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RingBuffer ring;
        ring.setSize (c.size);
        for (int t = 0; t < c.ticksBefore; ++t)
            ring.tick (100.0f + (float) t);
        // Makes sure there are non-zero samples to discard, so the zero checks below mean
        // something.
        ASSERT_NE (ring.lastOutput, 0.0f);

        if (c.resize)
            ring.setSize (c.newSize);
        else
            ring.clear();

        EXPECT_EQ (ring.lastOutput, 0.0f);
        EXPECT_EQ (ring.writeIndex, c.expectedWriteIndex);
        EXPECT_EQ (ring.data[ring.size], 0.0f); // the spare entry is silenced too
        // The delay checked is newSize, so a resized ring delays by its new length at once.
        expectDelay (ring, c.newSize, 2 * c.newSize + 3, 1.0f);
    }
}

TEST (RingBuffer, FreshRingIsSilentBeforeSetSize)
{
    RingBuffer ring;
    EXPECT_EQ (ring.size, 8192);
    // 8200 ticks run past 8192, so the first inputs come out after the silence.
    expectDelay (ring, 8192, 8200, 1.0f);
}
