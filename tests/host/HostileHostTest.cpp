// What an odd or hostile host sends through the built module: sysex events of
// every small size (a lone F0 arrives with a size of (uint32) -1), random MIDI
// bytes by the thousand, and blocks longer than the largest it announced.

#include "HostedPlugin.h"
#include <gtest/gtest.h>

namespace
{
    using hosted::rate;
    using hosted::latency;

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    juce::AudioBuffer<float> noise (int numSamples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    void addSysEx (juce::MidiBuffer& midi, int dataBytes, bool closed, int position, juce::Random& random)
    {
        juce::MemoryBlock bytes;
        bytes.append ("\xf0", 1);
        for (int i = 0; i < dataBytes; ++i)
        {
            const auto b = (char) random.nextInt (0x80);
            bytes.append (&b, 1);
        }
        if (closed)
            bytes.append ("\xf7", 1);
        midi.addEvent (bytes.getData(), (int) bytes.getSize(), position);
    }
}

TEST (HostileHost, LoneSysExStartIsDroppedAndTheNextEventStillArrives)
{
    auto instance = hosted::create (rate);
    ASSERT_NE (instance, nullptr);
    hosted::set (*instance, "Toggle MIDI", 0.0f);   // multi mode: silence until a note arrives
    hosted::settle (*instance, rate);

    juce::MidiBuffer midi;
    midi.addEvent ("\xf0", 1, 0);                      // a lone F0
    midi.addEvent ("\xf0\xf7", 2, 0);                  // a sysex with no data
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 1);

    const auto output = hosted::run (*instance, hosted::buffer (signals::sine (440.0, rate, (int) rate)), midi);

    EXPECT_TRUE (allFinite (output));
    const int from = latency + (int) (rate / 15.0) + 2048, length = (int) rate - from;
    EXPECT_GT (signals::rms (hosted::channel (output, 0), from, from + length), 0.1f) << "the note after the sysex did not sound";
}

TEST (HostileHost, BlocksLongerThanPreparedAreProcessedInPieces)
{
    // Prepared for 512 samples, then handed 4219 at a time: the output is what
    // 512-sample blocks give, sample for sample (nothing here depends on where
    // a block starts, as neither parameters nor MIDI change after the start).
    auto prepared512 = hosted::create (rate, 512);
    auto reference = hosted::create (rate, 512);
    ASSERT_NE (prepared512, nullptr);
    ASSERT_NE (reference, nullptr);

    for (auto* instance : { prepared512.get(), reference.get() })
    {
        hosted::set (*instance, "Pitch", 0.8f);
        hosted::set (*instance, "Toggle Size", 1.0f);
        hosted::set (*instance, "Timbre", 0.3f);
        hosted::settle (*instance, rate, 512);
    }

    const auto input = noise (3 * 4219, 5);
    const auto longBlocks = hosted::run (*prepared512, input, {}, 4219);
    const auto shortBlocks = hosted::run (*reference, input, {}, 512);

    EXPECT_GT (signals::rms (hosted::channel (shortBlocks, 0), latency, input.getNumSamples()), 0.01f);
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        int mismatches = 0;
        for (int i = 0; i < input.getNumSamples(); ++i)
            mismatches += longBlocks.getSample (c, i) != shortBlocks.getSample (c, i) ? 1 : 0;
        EXPECT_EQ (mismatches, 0);
    }
}

TEST (HostileHost, MidiFuzzInBothModesLeavesFiniteOutput)
{
    for (float midiOption : { 1.0f, 0.0f })   // single mode, then multi mode
    {
        SCOPED_TRACE (midiOption);
        auto instance = hosted::create (rate, 512);
        ASSERT_NE (instance, nullptr);
        hosted::set (*instance, "Toggle MIDI", midiOption);
        hosted::settle (*instance, rate);
        juce::Random random (99);
        const auto input = hosted::buffer (signals::sine (440.0, rate, 512));

        auto processBlock = [&] (juce::MidiBuffer& midi)
        {
            juce::AudioBuffer<float> block (input);
            instance->processBlock (block, midi);
            return allFinite (block);
        };

        // Sysex of every size up to 300 data bytes, closed by F7 or not, with
        // a lone F0 among them; the VST3 layer passes at most 2048 events a block.
        for (int firstSize = 0; firstSize <= 300; firstSize += 100)
        {
            juce::MidiBuffer midi;
            midi.addEvent ("\xf0", 1, 0);
            for (int size = firstSize; size < firstSize + 100; ++size)
                for (bool closed : { true, false })
                    addSysEx (midi, size, closed, random.nextInt (512), random);
            ASSERT_TRUE (processBlock (midi)) << "sysex from " << firstSize << " data bytes";
        }

        // Blocks of 10^4 events of random bytes, 1 to 6 long, the first any byte
        // at all. The bytes after it stay below 0x80, and a channel message is at
        // least as long as its status asks: JUCE's host side reads a controller
        // number past a cut-off message and looks it up in a table of 128 without
        // a check (a VST3 host sends no cut-off channel messages anyway).
        for (int b = 0; b < 20; ++b)
        {
            juce::MidiBuffer midi;
            for (int e = 0; e < 10000; ++e)
            {
                juce::uint8 bytes[6];
                int length = 1 + random.nextInt (6);
                for (auto& byte : bytes)
                    byte = (juce::uint8) random.nextInt (&byte == bytes ? 256 : 128);
                if (bytes[0] >= 0x80 && bytes[0] < 0xf0)
                    length = juce::jmax (length, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]));
                midi.addEvent (bytes, length, random.nextInt (512));
            }
            ASSERT_TRUE (processBlock (midi)) << "random block " << b;
        }

        // The plug-in's 15 and the bypass (the VST3 layer's MIDI CC stand-ins after
        // them are the host side's own bookkeeping).
        for (int i = 0; i < 16; ++i)
        {
            auto* p = instance->getParameters()[i];
            EXPECT_TRUE (std::isfinite (p->getValue())) << p->getName (100);
            EXPECT_GE (p->getValue(), 0.0f) << p->getName (100);
            EXPECT_LE (p->getValue(), 1.0f) << p->getName (100);
        }
    }
}
