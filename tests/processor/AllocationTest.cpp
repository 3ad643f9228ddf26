// Counts every heap allocation the test's own thread makes around the audio
// callbacks (operator new in all its forms, malloc, calloc and realloc).
#include "AllocationCounter.h"
#include "ProcessorFixture.h"
#include <cmath>
#include <limits>
#include <cstdlib>

class AllocationTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        if (! allocations::available())
            GTEST_SKIP() << "allocation counting needs glibc or a sanitizer's heap";
    }
};

TEST_F (AllocationTest, TheCounterSeesAllocations)
{
    // Stores the compiler must make, so it cannot leave out the allocations.
    void* volatile escaped = nullptr;
    const long before = allocations::count();
    auto* p = new int (3);
    escaped = p;
    void* q = std::malloc (16);
    escaped = q;
    juce::String text ("a string long enough for the heap, well past any small buffer");
    delete p;
    std::free (q);
    EXPECT_GE (allocations::count() - before, 3);
}

TEST_F (AllocationTest, AudioCallbacksAllocateNothing)
{
    using juce::MidiMessage;

    for (const bool single : { true, false })
    {
        for (const int channels : { 2, 1 })
        {
            SCOPED_TRACE (::testing::Message() << (single ? "single" : "multi") << " mode, " << channels << " channels");
            processor = std::make_unique<MarrowtideAudioProcessor>();
            setPlain ("midiOptions", single ? 1.0f : 0.0f);
            setPlain ("toggleSize", 1.0f);
            setPlain ("timbWheelPar", 0.6f);
            prepare (44100.0, channels);

            juce::AudioBuffer<float> buffer (channels, 512);
            const auto signal = signals::noise (512, 5);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            long allocationsInBlocks = 0;
            for (int blockIndex = 0; blockIndex < 24; ++blockIndex)
            {
                for (int c = 0; c < channels; ++c)
                    buffer.copyFrom (c, 0, signal.data(), 512);

                midi.clear();
                const int note = 48 + blockIndex % 12;
                midi.addEvent (MidiMessage::noteOn (1, note, (juce::uint8) 100), 3);
                midi.addEvent (MidiMessage::pitchWheel (1, 700 * blockIndex), 100);
                if (blockIndex >= 2)
                    midi.addEvent (MidiMessage::noteOff (1, note - 2), 200);
                if (blockIndex % 6 == 5)
                    midi.addEvent (MidiMessage::allNotesOff (1), 300);

                // What the audio thread applies itself at the start of a block.
                const float step = (float) (blockIndex % 5) / 4.0f;
                setPlain ("mainGravityPar", step);
                setPlain ("timbInertiaPar", step);
                setPlain ("mainSmoothPar", 1.0f - step);
                setPlain ("mainSnap", (float) (blockIndex % 2));

                const long before = allocations::count();
                if (blockIndex % 8 == 7)
                    processor->processBlockBypassed (buffer, midi);
                else
                    processor->processBlock (buffer, midi);
                allocationsInBlocks += allocations::count() - before;
            }

            EXPECT_EQ (allocationsInBlocks, 0);
            EXPECT_EQ (processor->midiActivity.load(), 1.0f);  // the MIDI did arrive
        }
    }
}

TEST_F (AllocationTest, ParameterChangesDeliveredInsideProcessCallsAllocateNothing)
{
    // A VST3 host hands parameter changes over inside its process call, so the
    // listeners they reach run on the audio thread, range changes included.
    prepare (44100.0);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto signal = signals::noise (256, 9);
    const auto parameters = processor->getParameters();

    // A first round of values no host should send, whose output must stay
    // finite. Its allocations are not counted: the range's debug check logs
    // such a value, which allocates, and a release build has no such check.
    const float notFinite[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };
    long allocated = 0;
    int nonFiniteSamples = 0;
    for (int round = -1; round < 3; ++round)
    {
        for (int i = 0; i < parameters.size(); ++i)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal.data(), 256);

            const float value = round < 0 ? notFinite[i % 3] : (float) ((i * 7 + round * 4) % 11) / 10.0f;
            const long before = allocations::count();
            parameters[i]->setValueNotifyingHost (value);
            processor->processBlock (buffer, midi);
            if (round >= 0)
                allocated += allocations::count() - before;

            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 256; ++k)
                    nonFiniteSamples += std::isfinite (buffer.getSample (c, k)) ? 0 : 1;
        }
    }

    EXPECT_EQ (allocated, 0);
    EXPECT_EQ (nonFiniteSamples, 0);
    // The range changes did reach the wheel (its last one away from the default).
    EXPECT_EQ ((double) processor->wheels[0].range, 24.0);
}
