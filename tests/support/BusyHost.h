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
#include <thread>

namespace busyhost
{
    /** What the audio thread did: blocks processed and non-finite samples seen. */
    struct AudioReport
    {
        long blocks = 0;
        long nonFinite = 0;
    };

    /** Calls process (buffer, midi, blockIndex) for stereo blocks of a 330 Hz tone at
        44.1 kHz until stop is set: a note held for four blocks at a time and the pitch
        wheel swept all the while. */
    template <typename Process>
    AudioReport processUntil (const std::atomic<bool>& stop, int blockSize, Process&& process)
    {
        AudioReport report;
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
            ++report.blocks;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++report.nonFinite;
        }
        return report;
    }

    /** Calls set (parameter, value) with pseudo-random values for every parameter,
        round after round, as a host's automation lanes would, until stop is set. */
    template <typename Set>
    void automateUntil (const std::atomic<bool>& stop, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                        Set&& set)
    {
        juce::Random random (17);
        while (! stop.load (std::memory_order_relaxed))
        {
            for (auto* p : parameters)
                set (*p, random.nextFloat());
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }
}
