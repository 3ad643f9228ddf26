// Calls a host can make through the module's VST3 interfaces that JUCE's own
// hosting never passes on: MIDI-mapping queries outside MIDI's range, a block
// size no buffer can be had for, and a process call without its input array.
// Each crashed the host or answered with junk.

#include "BareVst3Host.h"
#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <limits>

using namespace Steinberg;

namespace
{
    using hosted::rate;
    using hosted::latency;

    juce::AudioBuffer<float> sineBlock (int numSamples, int start)
    {
        juce::AudioBuffer<float> block (2, numSamples);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (c, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) (start + i) / (float) rate));
        return block;
    }

    /** Processes `seconds` of a sine in blocks of 512; the output's RMS after the latency. */
    float rmsAfterLatency (bare::Instance& instance, double seconds)
    {
        const int total = (int) (seconds * rate);
        double sum = 0.0;
        int counted = 0;

        for (int start = 0; start < total; start += 512)
        {
            auto block = sineBlock (512, start);
            if (instance.process (block, 1, true) != kResultTrue)
                return -1.0f;
            for (int i = 0; i < 512; ++i)
            {
                if (start + i < latency + (int) (rate / 5.0))   // the latency and the fade-in
                    continue;
                for (int c = 0; c < 2; ++c)
                    sum += (double) block.getSample (c, i) * block.getSample (c, i);
                counted += 2;
            }
        }

        return counted > 0 ? (float) std::sqrt (sum / counted) : 0.0f;
    }
}

TEST (BareHost, MidiMappingAnswersOnlyInsideTheTable)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    auto& mapping = instance->midiMapping();

    // Inside: 16 channels x 130 controllers (the 128 CCs, aftertouch, pitch-bend), each its own ID.
    Vst::ParamID first = 0, last = 0, middle = 0;
    ASSERT_EQ (mapping.getMidiControllerAssignment (0, 0, 0, first), kResultTrue);
    ASSERT_EQ (mapping.getMidiControllerAssignment (0, 15, Vst::kPitchBend, last), kResultTrue);
    ASSERT_EQ (mapping.getMidiControllerAssignment (0, 7, 64, middle), kResultTrue);
    EXPECT_NE (first, last);
    EXPECT_NE (first, middle);
    EXPECT_NE (middle, last);

    struct Case { int16 channel; int16 controller; };
    const Case outside[] = {
        { 16, 0 }, { -1, 0 }, { SHRT_MAX, 0 }, { SHRT_MIN, 0 },
        { 0, Vst::kCountCtrlNumber }, { 0, -1 }, { 15, SHRT_MAX }, { 15, SHRT_MIN },
        { 16, Vst::kCountCtrlNumber }, { -1, -1 },
    };

    for (const auto& c : outside)
    {
        SCOPED_TRACE (juce::String (c.channel) + ", " + juce::String (c.controller));
        Vst::ParamID id = 12345;
        EXPECT_EQ (mapping.getMidiControllerAssignment (0, c.channel, c.controller, id), kResultFalse);
        EXPECT_EQ (id, 12345u);
    }

    // Random queries over the whole range of both fields: mapped exactly inside the table.
    juce::Random random (1616);
    for (int i = 0; i < 20000; ++i)
    {
        const auto channel = (int16) (random.nextBool() ? random.nextInt (20) - 2 : random.nextInt (65536) - 32768);
        const auto controller = (int16) (random.nextBool() ? random.nextInt (134) - 2 : random.nextInt (65536) - 32768);
        const bool inside = channel >= 0 && channel < 16 && controller >= 0 && controller < Vst::kCountCtrlNumber;
        Vst::ParamID id = 0;
        ASSERT_EQ (mapping.getMidiControllerAssignment (0, channel, controller, id), inside ? kResultTrue : kResultFalse)
            << "channel " << channel << ", controller " << controller;
    }
}

TEST (BareHost, BlockSizeBeyondAnyBufferIsRefusedAndTheLastSetupStays)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->setup (rate, 512), kResultTrue);
    // Refused whole: neither its block size nor its rate is taken.
    EXPECT_EQ (instance->setup (96000.0, INT_MAX), kResultFalse);
    EXPECT_EQ (instance->setup (96000.0, (1 << 24) + 1), kResultFalse);

    ASSERT_TRUE (instance->start());
    EXPECT_EQ (instance->processor().getLatencySamples(), (uint32) latency) << "the refused setup's rate was taken";
    EXPECT_GT (rmsAfterLatency (*instance, 0.5), 0.3f);
}

TEST (BareHost, LargestBlockSizeAndAnotherRateAreStillTaken)
{
    // The control for the refusal above: the same rate with a block size the
    // wrapper takes changes the latency.
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->setup (96000.0, 1 << 24), kResultTrue);
    ASSERT_EQ (instance->setup (96000.0, 512), kResultTrue);
    ASSERT_TRUE (instance->start());
    EXPECT_EQ (instance->processor().getLatencySamples(), 4096u);
}

TEST (BareHost, InputsCountedButNotHandedOverGiveSilence)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->setup (rate, 512), kResultTrue);
    ASSERT_TRUE (instance->start());
    ASSERT_GT (rmsAfterLatency (*instance, 0.5), 0.3f);

    juce::AudioBuffer<float> block (2, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.75f, 512);

    EXPECT_NE (instance->process (block, 1, false), kResultTrue);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (block.findMinMax (c, 0, 512), juce::Range<float> (0.0f, 0.0f)) << "channel " << c;

    // The next well-formed call is processed as ever.
    EXPECT_GT (rmsAfterLatency (*instance, 0.5), 0.3f);
}

TEST (BareHost, NonFiniteParameterValuesAreRefusedAndEachParameterKeepsItsValue)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    auto& controller = instance->controller();

    const auto count = controller.getParameterCount();
    ASSERT_GT (count, 0);
    const double nonFinite[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity() };

    for (int32 index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (index, info), kResultTrue);
        SCOPED_TRACE ("parameter " + juce::String (info.id));

        // Program changes take whole steps: 0 is a value every parameter can hold exactly.
        ASSERT_EQ (controller.setParamNormalized (info.id, 0.0), kResultTrue);
        const auto before = controller.getParamNormalized (info.id);
        for (const auto value : nonFinite)
        {
            EXPECT_EQ (controller.setParamNormalized (info.id, value), kInvalidArgument);
            const auto after = controller.getParamNormalized (info.id);
            EXPECT_EQ (std::memcmp (&after, &before, sizeof after), 0) << "now " << after;
        }
    }
}
