#pragma once

// The host-side threads of the concurrency tests: an audio thread that feeds
// blocks of a tone with notes and pitch-bend, and an automation thread that
// moves parameters, each until told to stop. Header-only, because each test
// folder compiles it against its own build of JUCE.

#include "Signals.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace busyhost
{
    /** What the host threads did. The counts are read while the threads run, so
        that a test waits for their progress rather than for a time: a slow machine
        then makes the same interleavings, only later. */
    struct Progress
    {
        std::atomic<long> blocks { 0 };      // audio blocks processed
        std::atomic<long> rounds { 0 };      // automation rounds, every parameter moved once a round
        std::atomic<long> nonFinite { 0 };   // non-finite output samples seen

        /** A mark to wait from. */
        struct Mark { long blocks, rounds; };
        Mark mark() const { return { blocks.load(), rounds.load() }; }

        /** Whether the audio thread has processed `blocksSince` blocks and the
            automation thread finished `roundsSince` rounds since the mark. */
        bool movedOn (Mark since, long blocksSince, long roundsSince) const
        {
            return blocks.load() >= since.blocks + blocksSince && rounds.load() >= since.rounds + roundsSince;
        }
    };

    /** Calls process (buffer, midi, blockIndex) for stereo blocks of a 330 Hz tone at
        44.1 kHz until stop is set: a note held for four blocks at a time and the pitch
        wheel swept all the while. */
    template <typename Process>
    void processUntil (const std::atomic<bool>& stop, int blockSize, Progress& report, Process&& process)
    {
        const auto tone = signals::sine (330.0, 44100.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop.load (std::memory_order_relaxed); ++block)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, tone.data(), blockSize);

            midi.clear();
            const int note = 48 + (block / 4) % 12;
            if (block % 4 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (int) (((long long) block * 997) % 16384)), blockSize / 2);
            if (block % 4 == 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), blockSize - 1);

            process (buffer, midi, block);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++report.nonFinite;
            ++report.blocks;
        }
    }

    /** Calls set (parameter, value) with pseudo-random values for every parameter,
        round after round, as a host's automation lanes would, until stop is set.
        Now and then a value is not finite (NaN or an infinity), as a careless
        host may send: the plug-in must take it without a trace in its sound. */
    template <typename Set>
    void automateUntil (const std::atomic<bool>& stop, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                        Progress& report, Set&& set)
    {
        const float nonFinite[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity() };
        juce::Random random (17);
        while (! stop.load (std::memory_order_relaxed))
        {
            for (auto* p : parameters)
            {
                const int pick = random.nextInt (48);
                set (*p, pick < 3 ? nonFinite[pick] : random.nextFloat());
            }
            ++report.rounds;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }
}
