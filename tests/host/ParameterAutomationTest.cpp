// What a host sets is what plays, with the editor open or closed: the built
// bundle automated between blocks as a DAW does, in a bounce with no window
// and with the editor shown; and a NaN a host sends, which must never reach
// the sound or the saved state.

#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
    using hosted::rate;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 48;
    constexpr int changeAt = 4;   // the block before which the automation lands

    struct Automation
    {
        const char* name;
        float value;
    };

    // Each moves away from its default; the wheels are set moving at the same
    // moment, so a coefficient shows in how they travel.
    const Automation automations[] {
        { "Pitch Gravity", 1.0f },  { "Pitch Inertia", 1.0f },  { "Pitch Smooth", 1.0f },
        { "Timbre Gravity", 1.0f }, { "Timbre Inertia", 1.0f }, { "Timbre Smooth", 1.0f },
        { "Toggle MIDI", 0.0f },    // from single to multi with two notes held
        { "Pitch Snap", 0.0f },     // a pitch-bend that ends between two semitones follows
    };

    /** The same script every time: both wheels on, two notes held, the
        wheels sent off and the automation (if any) before block changeAt, a
        pitch-bend to 2.79 semitones two blocks later. `between` runs after
        every block (an editor's message loop). */
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const Automation* automation,
                                     const std::function<void()>& between = {})
    {
        const auto input = hosted::buffer (signals::sine (220.0, rate, numBlocks * blockSize));
        juce::AudioBuffer<float> output (2, numBlocks * blockSize);
        juce::AudioBuffer<float> block (2, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 10);
            }
            if (b == changeAt + 2)
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 0);

            if (b == changeAt)
            {
                hosted::set (instance, "Pitch", 0.75f);
                hosted::set (instance, "Timbre", 0.3f);
                if (automation != nullptr)
                    hosted::set (instance, automation->name, automation->value);
            }

            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, b * blockSize, blockSize);
            instance.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, b * blockSize, block, c, 0, blockSize);

            if (between)
                between();
        }

        return output;
    }

    std::unique_ptr<juce::AudioPluginInstance> prepared()
    {
        auto instance = hosted::create (rate, blockSize);
        if (instance != nullptr)
        {
            hosted::set (*instance, "Toggle Size", 1.0f);   // the timbre wheel in play
            hosted::settle (*instance, rate, blockSize);
        }
        return instance;
    }

    int nonFinite (const juce::AudioBuffer<float>& audio)
    {
        int count = 0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                count += std::isfinite (audio.getSample (c, i)) ? 0 : 1;
        return count;
    }

    int differences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        int count = 0;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                count += std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0 ? 1 : 0;
        return count;
    }
}

TEST (ParameterAutomation, EachParameterChangesTheSoundWithNoEditor)
{
    auto reference = prepared();
    ASSERT_NE (reference, nullptr);
    const auto unautomated = render (*reference, nullptr);

    for (const auto& automation : automations)
    {
        SCOPED_TRACE (automation.name);
        auto instance = prepared();
        ASSERT_NE (instance, nullptr);
        EXPECT_GT (differences (render (*instance, &automation), unautomated), 0);
    }
}

TEST (ParameterAutomation, TheEditorOpenChangesNoOutputBit)
{
    if (! hosted::haveDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    for (const auto& automation : automations)
    {
        SCOPED_TRACE (automation.name);
        auto closed = prepared();
        ASSERT_NE (closed, nullptr);
        const auto withoutEditor = render (*closed, &automation);

        auto shown = prepared();
        ASSERT_NE (shown, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (shown->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::DocumentWindow window ("Host", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        hosted::pump (30);

        // The editor's controls follow every change while the blocks run.
        const auto withEditor = render (*shown, &automation, [] { hosted::pump (1); });
        EXPECT_EQ (differences (withEditor, withoutEditor), 0);

        window.setVisible (false);
        hosted::pump (30);
        window.clearContentComponent();
        editor.reset();
        hosted::pump (10);
    }
}

TEST (ParameterAutomation, ANaNFromTheHostNeverReachesTheSoundOrTheState)
{
    // The mixer used to make every sample NaN, a wheel kept a NaN for good (its
    // later automation moved nothing), and a coefficient left the output
    // silent after the next activation. Each is sent NaN, then the wheels are
    // moved and the plug-in activated afresh.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto tone = hosted::buffer (signals::sine (220.0, rate, 16384));

    for (const char* name : { "Mixer", "Pitch", "Timbre", "Pitch Gravity", "Pitch Inertia", "Pitch Smooth",
                              "Timbre Gravity", "Timbre Inertia", "Timbre Smooth" })
    {
        SCOPED_TRACE (name);
        auto instance = prepared();
        ASSERT_NE (instance, nullptr);

        hosted::set (*instance, name, nan);
        EXPECT_EQ (nonFinite (hosted::run (*instance, tone, {}, blockSize)), 0);

        juce::MemoryBlock state;
        instance->getStateInformation (state);
        EXPECT_FALSE (state.toString().containsIgnoreCase ("nan"));

        // Later automation still moves the wheel: +5 semitones.
        hosted::set (*instance, "Pitch", 0.9166667f);
        hosted::set (*instance, "Pitch Gravity", 1.0f);
        hosted::set (*instance, "Pitch Inertia", 0.0f);
        hosted::settle (*instance, rate, blockSize);
        const auto moved = hosted::run (*instance, tone, {}, blockSize);
        const int latency = instance->getLatencySamples();
        const auto out = hosted::channel (moved, 0);
        EXPECT_GT (signals::rms (out, latency + 4096, tone.getNumSamples()), 0.05);
        const double measured = signals::zeroCrossingFrequency (out, latency + 4096, tone.getNumSamples(), rate);
        EXPECT_NEAR (signals::cents (measured, 220.0 * signals::toneShiftFactor (5.0, latency)), 0.0, 1.0)
            << "measured " << measured << " Hz";
    }
}
