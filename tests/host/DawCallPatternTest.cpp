// Calls as a DAW makes them that the module must meet: a track's buffers
// holding more or fewer channels than the arrangement the plug-in agreed to
// (a mono track with strict I/O hands a mono plug-in stereo buffers), and a
// host setting a range, from its own control or as automation, that must hear
// of the wheel the plug-in rescales in response: as an edit when its own call
// ends, or through the process call's output changes.

#include "BareVst3Host.h"
#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <cstring>

using namespace Steinberg;

namespace dawcalls
{
    using hosted::rate;
    using hosted::latency;

    constexpr int dawBlock = 512;
    constexpr double rangeBefore = 0.6, rangeAfter = 0.8;
    // +5 semitones at the first range, and the same shift at the second.
    constexpr double wheelBefore = 0.9166667, wheelAfter = 0.7083334;

    /** A started instance at this arrangement, its pitch wheel at +5 semitones. */
    std::unique_ptr<bare::Instance> startShifted (Vst::SpeakerArrangement arrangement)
    {
        auto instance = bare::Instance::create();
        if (instance == nullptr || instance->arrange (arrangement, arrangement) != kResultTrue
            || instance->setup (rate, dawBlock) != kResultTrue || ! instance->start())
            return nullptr;

        auto& controller = instance->controller();
        controller.setParamNormalized (instance->parameterID ("Pitch Range"), rangeBefore);
        controller.setParamNormalized (instance->parameterID ("Pitch"), wheelBefore);
        return instance;
    }

    enum class OtherInputs { silent, anotherSine };

    /** Half a second through the instance in blocks, on buffers of these channel
        counts; the input's first channel is a sine. */
    juce::AudioBuffer<float> render (bare::Instance& instance, int inputChannels, int outputChannels, OtherInputs others)
    {
        const int total = (int) (rate / 2.0);
        juce::AudioBuffer<float> result (outputChannels, total);

        for (int start = 0; start < total; start += dawBlock)
        {
            juce::AudioBuffer<float> input (inputChannels, dawBlock), output (outputChannels, dawBlock);
            input.clear();
            for (int c = 0; c < (others == OtherInputs::silent ? 1 : inputChannels); ++c)
                for (int i = 0; i < dawBlock; ++i)
                    input.setSample (c, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * (440.0f + 330.0f * (float) c)
                                                            * (float) (start + i) / (float) rate));
            output.clear();

            if (! instance.process (input, output))
                return {};

            for (int c = 0; c < outputChannels; ++c)
                result.copyFrom (c, start, output, c, 0, juce::jmin (dawBlock, total - start));
        }

        return result;
    }

    bool sameBits (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
    {
        return a.getNumSamples() == b.getNumSamples()
            && std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB), sizeof (float) * (size_t) a.getNumSamples()) == 0;
    }

    float rmsAfterLatency (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return buffer.getRMSLevel (channel, latency, buffer.getNumSamples() - latency);
    }
}

using namespace dawcalls;

TEST (DawCallPattern, BuffersOfAnotherChannelCountThanAgreedGiveTheAgreedResult)
{
    struct Case
    {
        const char* name;
        Vst::SpeakerArrangement arrangement;
        int agreedChannels, hostChannels;
        OtherInputs others;
    };

    // The reference runs on buffers of the agreed count, its inputs beyond the
    // first silent. A mono track with strict I/O hands a mono plug-in stereo
    // buffers (its second input is left out, whatever it holds); a stereo
    // plug-in handed one channel takes the missing one as silence.
    const Case cases[] {
        { "mono on stereo buffers", Vst::SpeakerArr::kMono, 1, 2, OtherInputs::anotherSine },
        { "stereo on one channel", Vst::SpeakerArr::kStereo, 2, 1, OtherInputs::silent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto agreed = startShifted (c.arrangement), mismatched = startShifted (c.arrangement);
        ASSERT_NE (agreed, nullptr);
        ASSERT_NE (mismatched, nullptr);

        const auto expected = render (*agreed, c.agreedChannels, c.agreedChannels, OtherInputs::silent);
        const auto result = render (*mismatched, c.hostChannels, c.hostChannels, c.others);
        ASSERT_EQ (expected.getNumChannels(), c.agreedChannels);
        ASSERT_EQ (result.getNumChannels(), c.hostChannels) << "a process call failed or wrote past the host's channels";

        EXPECT_GT (rmsAfterLatency (expected, 0), 0.1f);
        EXPECT_TRUE (sameBits (result, 0, expected, 0)) << "the first channel is not the agreed layout's result";

        // A channel beyond the arrangement carries nothing, neither its input nor a copy.
        for (int channel = c.agreedChannels; channel < c.hostChannels; ++channel)
            EXPECT_EQ (result.findMinMax (channel, 0, result.getNumSamples()), juce::Range<float> (0.0f, 0.0f));
    }
}

TEST (DawCallPattern, HostHearsOfTheWheelARangeChangeRescales)
{
    struct Pair { const char* range; const char* wheel; };
    const Pair pairs[] { { "Pitch Range", "Pitch" }, { "Timbre Range", "Timbre" } };

    for (const auto& pair : pairs)
    {
        for (const bool asAutomation : { false, true })
        {
            SCOPED_TRACE (juce::String (pair.range) + (asAutomation ? ", as automation in process" : ", from the host's control"));

            auto instance = bare::Instance::create();
            ASSERT_NE (instance, nullptr);
            ASSERT_EQ (instance->setup (rate, dawBlock), kResultTrue);
            ASSERT_TRUE (instance->start());

            auto& controller = instance->controller();
            auto& handler = instance->handler();
            const auto rangeID = instance->parameterID (pair.range), wheelID = instance->parameterID (pair.wheel);
            ASSERT_NE (rangeID, Vst::kNoParamId);
            ASSERT_NE (wheelID, Vst::kNoParamId);

            ASSERT_EQ (controller.setParamNormalized (rangeID, rangeBefore), kResultTrue);
            ASSERT_EQ (controller.setParamNormalized (wheelID, wheelBefore), kResultTrue);
            handler.clear();

            if (asAutomation)
            {
                // The audio thread tells the host through the call's output changes, and only there.
                bare::ParameterChanges changes ({ { rangeID, rangeAfter } });
                bare::OutputChanges told;
                juce::AudioBuffer<float> silence (2, dawBlock);
                silence.clear();
                ASSERT_TRUE (instance->process (silence, silence, &changes, &told));

                const auto wheel = told.lastValueOf (wheelID);
                ASSERT_TRUE (wheel.has_value()) << "the host was not told of the rescaled wheel";
                EXPECT_NEAR (*wheel, wheelAfter, 1e-6);
                EXPECT_TRUE (handler.calls().empty()) << "the audio thread's change reached the handler";
                continue;
            }

            // Told as the host's own call ends: the wheel's edit, in a gesture of its own;
            // never the range's own value echoed.
            ASSERT_EQ (controller.setParamNormalized (rangeID, rangeAfter), kResultTrue);
            std::vector<bare::ComponentHandler::Call> wheelCalls;
            for (const auto& call : handler.calls())
            {
                EXPECT_NE (call.id, rangeID) << "the host's own change came back to it";
                if (call.id == wheelID)
                    wheelCalls.push_back (call);
            }

            ASSERT_EQ (wheelCalls.size(), 3u) << "the host was not told of the rescaled wheel";
            EXPECT_EQ (wheelCalls[0].kind, bare::ComponentHandler::Kind::begin);
            EXPECT_EQ (wheelCalls[1].kind, bare::ComponentHandler::Kind::perform);
            EXPECT_NEAR (wheelCalls[1].value, wheelAfter, 1e-6);
            EXPECT_EQ (wheelCalls[2].kind, bare::ComponentHandler::Kind::end);
            EXPECT_NEAR (controller.getParamNormalized (wheelID), wheelAfter, 1e-6);
        }
    }
}
