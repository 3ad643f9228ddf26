/*
 * Checks the processor's fifteen parameters: ids, names, ranges and defaults, the range index to
 * semitone map, and what a range change does to the wheel parameter and the wheel state. Values go
 * in through setPlain in plain units, and most effects on the wheels show only after emptyBlock,
 * because the audio thread applies pending changes at the start of a block. The last two tests
 * send NaN and infinity along the paths a host can use, and check that no parameter, saved state,
 * coefficient or output sample becomes non-finite.
 */
#include "ProcessorFixture.h"
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // One row per parameter, in the order getParameters returns them; end is the top of the plain
    // range, whose start the test requires to be 0.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        float end;
        float defaultPlain;
    };

    // Order matters: index 0 is mainRange and index 2 is mainWheelPar, the indices the listener
    // tests count.
    const ExpectedParameter expectedParameters[] {
        { "mainRange",      "Pitch Range",    5.0f, 3.0f },
        { "timbRange",      "Timbre Range",   5.0f, 3.0f },
        { "mainWheelPar",   "Pitch",          1.0f, 0.5f },
        { "mainGravityPar", "Pitch Gravity",  1.0f, 0.5f },
        { "mainInertiaPar", "Pitch Inertia",  1.0f, 0.5f },
        { "mainSmoothPar",  "Pitch Smooth",   1.0f, 0.0f },
        { "mainSnap",       "Pitch Snap",     1.0f, 1.0f },
        { "timbWheelPar",   "Timbre",         1.0f, 0.5f },
        { "timbGravityPar", "Timbre Gravity", 1.0f, 0.5f },
        { "timbInertiaPar", "Timbre Inertia", 1.0f, 0.5f },
        { "timbSmoothPar",  "Timbre Smooth",  1.0f, 0.0f },
        { "timbSnap",       "Timbre Snap",    1.0f, 1.0f },
        { "mixerPar",       "Mixer",          1.0f, 1.0f },
        { "toggleSize",     "Toggle Size",    1.0f, 0.0f },
        { "midiOptions",    "Toggle MIDI",    1.0f, 1.0f },
    };
}

using ParametersTest = ProcessorFixture;

TEST_F (ParametersTest, FifteenParametersInOrderWithNamesRangesAndDefaults)
{
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 15);

    for (int i = 0; i < 15; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);

        auto* p = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (p, nullptr);
        // Each must also derive from MetaParameter, not just be an AudioParameterFloat.
        EXPECT_NE (dynamic_cast<MetaParameter<juce::AudioParameterFloat>*> (params[i]), nullptr);
        EXPECT_EQ (p->paramID, expected.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), expected.name);
        EXPECT_TRUE (p->isMetaParameter());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (p->range.start, 0.0f);
        EXPECT_EQ (p->range.end, expected.end);
        // Continuous linear ranges: no interval and no skew.
        EXPECT_EQ (p->range.interval, 0.0f);
        EXPECT_EQ (p->range.skew, 1.0f);
        EXPECT_EQ (p->get(), expected.defaultPlain);
        // Normalised default = plain default / end, e.g. 3 / 5 = 0.6 for the two range parameters.
        EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue(), expected.defaultPlain / expected.end);
    }

    EXPECT_EQ (processor->parameters.state.getType().toString(), "Marrowtide_0");
}

TEST_F (ParametersTest, RangeIndexIsTruncatedThenClamped)
{
    // The index is the plain value truncated and clamped to 0..5, and indices 0 to 5 give 2, 4, 6,
    // 12, 24 and 48 semitones: -3 clamps to 0, 2.7 truncates to 2, 17 clamps to 5.
    const std::pair<double, double> cases[] {
        { -3.0, 2.0 }, { 0.0, 2.0 }, { 0.99, 2.0 }, { 1.0, 4.0 }, { 2.2, 6.0 }, { 2.7, 6.0 },
        { 3.0, 12.0 }, { 4.999, 24.0 }, { 5.0, 48.0 }, { 17.0, 48.0 },
    };

    for (const auto& [plain, semitones] : cases)
        EXPECT_EQ (rangeSemitonesFor (plain), semitones) << plain;
}

TEST_F (ParametersTest, RangeChangeKeepsTheWheelsShift)
{
    struct Case
    {
        const char* rangeID;
        const char* wheelID;
        int wheel;
        float fromRange, toRange, wheelValue, expected;
    };

    // The shift in semitones is (value - 0.5) * range; after the change the value becomes shift /
    // newRange + 0.5, clamped to 0..1. In the last case, 1.0 on 2 semitones is +1, and 1 / 48 +
    // 0.5 = 0.5208333.
    const Case cases[] {
        { "mainRange", "mainWheelPar", 0, 3.0f, 4.0f, 0.625f, 0.5625f },  // 12 -> 24: still +1.5 semitones
        { "mainRange", "mainWheelPar", 0, 4.0f, 0.0f, 0.75f,  1.0f },     // 24 -> 2: +6 does not fit, stops at +1
        { "timbRange", "timbWheelPar", 1, 3.0f, 1.0f, 0.25f,  0.0f },     // 12 -> 4: -3 does not fit, stops at -2
        { "timbRange", "timbWheelPar", 1, 0.0f, 5.0f, 1.0f,   0.5208333f },  // 2 -> 48: +1 semitone
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rangeID + juce::String (" ") + juce::String (c.fromRange) + " -> " + juce::String (c.toRange));
        // A fresh processor per case, so each starts from defaults.
        processor = std::make_unique<MarrowtideAudioProcessor>();
        prepare (44100.0);
        setPlain (c.rangeID, c.fromRange);
        setPlain (c.wheelID, c.wheelValue);
        // Applies the starting range and value to the wheel at once, so the change below starts
        // from a known state.
        processor->updateWheelsFromParameters();

        setPlain (c.rangeID, c.toRange);
        // The range change reaches the wheel on the audio thread at this block.
        emptyBlock();

        EXPECT_FLOAT_EQ ((float) processor->getParameterValue (c.wheelID), c.expected);
        const auto& wheel = processor->wheels[c.wheel];
        // The wheel takes the semitones of the new index, with invRange kept as its reciprocal.
        EXPECT_EQ (wheel.range, rangeSemitonesFor (c.toRange));
        EXPECT_DOUBLE_EQ (wheel.invRange, 1.0 / wheel.range);
        // The smoothed value moves by the same rule and the puck stands on it.
        EXPECT_NEAR (wheel.value, c.expected, 1e-6);
        // The puck is placed on the value, at rest.
        EXPECT_EQ (wheel.position, wheel.value);
        EXPECT_EQ (wheel.velocity, 0.0);
    }
}

TEST_F (ParametersTest, RangeChangeBeforePrepareKeepsTheWheelParameter)
{
    setPlain ("mainWheelPar", 0.625f);
    setPlain ("mainRange", 4.0f);
    emptyBlock();

    // Before prepare, the wheel parameter is left at 0.625 and not rescaled, while the wheel still
    // takes the 24-semitone range.
    EXPECT_FLOAT_EQ ((float) processor->getParameterValue ("mainWheelPar"), 0.625f);
    EXPECT_EQ (processor->wheels[0].range, 24.0);
}

TEST_F (ParametersTest, RangeMoveWithinOneEntryStopsThePuckOnItsTarget)
{
    prepare (44100.0);
    // 2.2 and 2.8 both truncate to index 2, 6 semitones.
    setPlain ("mainRange", 2.2f);
    setPlain ("mainWheelPar", 0.7f);
    // 2000 samples are enough to set the puck moving but not for it to settle.
    runSilence (2000);  // the puck is on its way
    ASSERT_NE (processor->wheels[0].velocity, 0.0);

    setPlain ("mainRange", 2.8f);  // still 6 semitones
    emptyBlock();

    const auto& wheel = processor->wheels[0];
    EXPECT_FLOAT_EQ ((float) processor->getParameterValue ("mainWheelPar"), 0.7f);
    EXPECT_EQ (wheel.velocity, 0.0);
    // Even with no change in semitones, the range update stops the puck: it stands on the smoothed
    // value plus the note offset over the range, and its glide target goes there too.
    EXPECT_EQ (wheel.position, wheel.value + wheel.noteOffset * wheel.invRange);
    EXPECT_EQ (wheel.glideTarget, wheel.position);
}

TEST_F (ParametersTest, RangeChangeTellsTheHost)
{
    // Records the index of each parameter the processor reports as changed.
    struct Counter : juce::AudioProcessorListener
    {
        juce::Array<int> changed;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } counter;

    prepare (44100.0);
    processor->addListener (&counter);
    // The wheel starts centred, so the rescaled value is still 0.5, yet index 2 is reported along
    // with index 0.
    setPlain ("mainRange", 4.0f);
    processor->removeListener (&counter);

    // Sorted, because only which indices are reported is checked, not their order.
    counter.changed.sort();
    EXPECT_EQ (counter.changed, (juce::Array<int> { 0, 2 }));  // the range and the wheel parameter
}

TEST_F (ParametersTest, ToggleSizeSetsTheEditorsWidthDivisor)
{
    // 0.3 and 1 give a divisor of 1, 0 gives 2, and sizeChanged is raised on every write.
    const std::pair<float, float> cases[] { { 0.3f, 1.0f }, { 0.0f, 2.0f }, { 1.0f, 1.0f } };

    for (const auto& [toggle, divisor] : cases)
    {
        processor->sizeChanged = false;
        setPlain ("toggleSize", toggle);
        EXPECT_EQ ((float) processor->sizeDivisor, divisor) << toggle;
        EXPECT_TRUE (processor->sizeChanged);
    }
}

TEST_F (ParametersTest, SetAndGetByPlainValue)
{
    setPlain ("mainRange", 2.7f);
    // 2.7 on a 0..5 range is 0.54 normalised.
    EXPECT_FLOAT_EQ (parameter ("mainRange").getValue(), 0.54f);
    EXPECT_FLOAT_EQ ((float) processor->getParameterValue ("mainRange"), 2.7f);

    setPlain ("mixerPar", 7.0f);  // clamped to the range
    EXPECT_EQ (processor->getParameterValue ("mixerPar"), 1.0);

    // An unknown id is ignored on set and reads back as 0.
    processor->setParameterValue ("noSuchParameter", 0.3f);
    EXPECT_EQ (processor->getParameterValue ("noSuchParameter"), 0.0);
}

TEST_F (ParametersTest, TheCoefficientsReachTheirWheelAtTheNextBlock)
{
    // With no editor, as in a render: the audio thread applies them itself.
    const char* const ids[] { "mainGravityPar", "mainInertiaPar", "mainSmoothPar",
                              "timbGravityPar", "timbInertiaPar", "timbSmoothPar" };

    prepare (48000.0);
    emptyBlock();

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (ids[i]);
        // The first three ids belong to wheel 0 (pitch), the last three to wheel 1 (timbre); i % 3
        // picks gravity, inertia or smooth.
        const int w = i / 3;
        // A copy of the other wheel, to show the change leaves it alone.
        const auto before = processor->wheels[1 - w];

        setPlain (ids[i], 0.8f);
        // expected applies the same setter to a copy of the wheel as it stands. The EXPECT_NE
        // makes sure 0.8 really changes a coefficient; otherwise the equality checks after the
        // block would prove nothing.
        WheelState expected = processor->wheels[w];
        if (i % 3 == 0) expected.setGravity ((double) 0.8f);
        if (i % 3 == 1) expected.setInertia ((double) 0.8f);
        if (i % 3 == 2) expected.setSmooth ((double) 0.8f);
        EXPECT_NE ((double) expected.pull + expected.acceleration + expected.glideStep,
                   (double) processor->wheels[w].pull + processor->wheels[w].acceleration + processor->wheels[w].glideStep);

        // Only this block brings the new coefficient to the wheel.
        emptyBlock();
        const auto& wheel = processor->wheels[w];
        EXPECT_EQ ((double) wheel.pull, (double) expected.pull);
        EXPECT_EQ ((double) wheel.acceleration, (double) expected.acceleration);
        EXPECT_EQ ((double) wheel.glideStep, (double) expected.glideStep);

        const auto& other = processor->wheels[1 - w];
        EXPECT_EQ ((double) other.pull, (double) before.pull);
        EXPECT_EQ ((double) other.acceleration, (double) before.acceleration);
        EXPECT_EQ ((double) other.glideStep, (double) before.glideStep);
    }
}

namespace
{
    // Compares floats by their bits, so the check is exact and a NaN can't slip through a float
    // comparison.
    uint32_t bitsOf (float x)
    {
        uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    // True only if every sample of every channel is finite.
    bool allFinite (const std::vector<std::vector<float>>& channels)
    {
        for (const auto& c : channels)
            for (float x : c)
                if (! std::isfinite (x))
                    return false;
        return true;
    }
}

TEST_F (ParametersTest, ANonFiniteValueKeepsTheLastFiniteOneOnEveryRoad)
{
    // The host's process queue sets the value (setValue), its edit controller
    // and the processor's own writers notify as well (setValueNotifyingHost).
    // A NaN leaves the parameter exactly where it was; an infinity is clamped
    // to the nearer end by the range, as any value beyond it is.
    const float awkward[] { 0.54f, 0.6f, 0.99999994f, 1e-7f };

    // Each parameter starts from 0.54, the largest float below 1 and a tiny value; the bits are
    // recorded, then NaN is sent along all three paths.
    for (const auto& e : expectedParameters)
    {
        SCOPED_TRACE (e.id);
        auto& p = parameter (e.id);
        // The raw plain value the audio thread reads, checked alongside the normalised one.
        auto* raw = processor->parameters.getRawParameterValue (e.id);

        for (float start : awkward)
        {
            p.setValueNotifyingHost (start);
            const auto normalised = bitsOf (p.getValue());
            const auto plain = bitsOf (raw->load());

            p.setValue (std::numeric_limits<float>::quiet_NaN());
            p.sendValueChangedMessageToListeners (std::numeric_limits<float>::quiet_NaN());
            // A negative NaN as well, which has a different bit pattern.
            p.setValueNotifyingHost (-std::numeric_limits<float>::quiet_NaN());

            EXPECT_EQ (bitsOf (p.getValue()), normalised) << start;
            EXPECT_EQ (bitsOf (raw->load()), plain) << start;
        }

        // Infinity clamps like any value past the range: +inf to 1, -inf to 0.
        p.setValueNotifyingHost (std::numeric_limits<float>::infinity());
        EXPECT_EQ (p.getValue(), 1.0f);
        p.setValueNotifyingHost (-std::numeric_limits<float>::infinity());
        EXPECT_EQ (p.getValue(), 0.0f);
    }

    juce::MemoryBlock state;
    // The saved state must hold no NaN or infinity text.
    processor->getStateInformation (state);
    EXPECT_FALSE (state.toString().containsIgnoreCase ("nan"));
    EXPECT_FALSE (state.toString().containsIgnoreCase ("inf"));
}

TEST_F (ParametersTest, ANaNFromTheHostNeverReachesTheSound)
{
    // What a NaN used to do: the mixer made every sample NaN, a wheel's
    // smoothed value stayed NaN for good, and a coefficient left the output
    // silent after the next prepare.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The same 8192-sample 440 Hz sine on both channels.
    const auto input = std::vector<std::vector<float>> (2, signals::sine (440.0, 44100.0, 8192));

    for (const char* id : { "mixerPar", "mainWheelPar", "timbWheelPar", "mainGravityPar", "mainInertiaPar",
                            "mainSmoothPar", "timbGravityPar", "timbInertiaPar", "timbSmoothPar", "mainRange",
                            "timbRange", "midiOptions", "mainSnap", "toggleSize" })
    {
        SCOPED_TRACE (id);
        // A fresh processor per id, so one NaN can't affect the next case.
        processor = std::make_unique<MarrowtideAudioProcessor>();
        setPlain ("toggleSize", 1.0f);
        prepare (44100.0);
        run (input);

        // The NaN arrives both by setValue and by the listener message.
        parameter (id).setValue (nan);
        parameter (id).sendValueChangedMessageToListeners (nan);
        EXPECT_TRUE (allFinite (run (input)));

        // Later automation still moves the wheels, and a new prepare still sounds.
        setPlain ("mainWheelPar", 0.75f);
        setPlain ("timbWheelPar", 0.25f);
        // A second prepare rebuilds whatever is derived from the parameters after the NaN.
        processor->prepareToPlay (44100.0, 512);
        const auto out = run (input);
        EXPECT_TRUE (allFinite (out));
        // Samples from 4096 on, well past the 2048-sample latency at 44.1 kHz, must carry sound.
        EXPECT_GT (signals::rms (out[0], 4096, 8192), 0.05);
        // After prepare each smoothed wheel value equals its parameter exactly.
        EXPECT_DOUBLE_EQ ((double) processor->wheels[0].value, (double) 0.75f);
        EXPECT_DOUBLE_EQ ((double) processor->wheels[1].value, (double) 0.25f);

        // Every coefficient and puck position of both wheels must be finite.
        for (const auto& wheel : processor->wheels)
            for (double x : { (double) wheel.pull, (double) wheel.acceleration, (double) wheel.glideStep,
                              (double) wheel.position })
                EXPECT_TRUE (std::isfinite (x));
    }
}
