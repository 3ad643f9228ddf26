// The built bundle driven from several threads at once, as a DAW drives it: an
// audio thread processes blocks with MIDI, a host thread automates every
// parameter (bypass too), and the message thread opens and closes the editor
// and saves and restores the state, for a few seconds. Under ThreadSanitizer
// any unsynchronised access among them is reported and fails the run; in
// every build the plug-in must keep producing finite audio and keep working.

#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;

    /** What the audio thread did: blocks processed and non-finite samples seen. */
    struct AudioReport
    {
        long blocks = 0;
        long nonFinite = 0;
    };

    AudioReport processUntil (juce::AudioPluginInstance& instance, const std::atomic<bool>& stop)
    {
        AudioReport report;
        const auto tone = signals::sine (330.0, rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop.load (std::memory_order_relaxed); ++block)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, tone.data(), blockSize);

            // A note held for four blocks, and the pitch wheel swept meanwhile.
            midi.clear();
            const int note = 48 + (block / 4) % 12;
            if (block % 4 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 997) % 16384), blockSize / 2);
            if (block % 4 == 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), blockSize - 1);

            instance.processBlock (buffer, midi);
            ++report.blocks;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++report.nonFinite;
        }
        return report;
    }

    /** Moves the plug-in's own parameters (not the VST3 layer's MIDI CC stand-ins)
        to pseudo-random values, as a host's automation lanes would. */
    long automateUntil (juce::AudioPluginInstance& instance, const std::atomic<bool>& stop)
    {
        juce::Array<juce::AudioProcessorParameter*> automated;
        for (auto* p : instance.getParameters())
            if (! p->getName (100).startsWith ("MIDI CC "))
                automated.add (p);

        juce::Random random (17);
        long changes = 0;
        while (! stop.load (std::memory_order_relaxed))
        {
            for (auto* p : automated)
            {
                p->setValue (random.nextFloat());
                ++changes;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return changes;
    }
}

TEST (Concurrency, AudioAutomationStateAndEditorTogether)
{
    if (! hosted::haveDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    auto instance = hosted::create (rate, blockSize);
    ASSERT_NE (instance, nullptr) << "could not instantiate " << hosted::bundle().getFullPathName();

    juce::MemoryBlock startState;
    instance->getStateInformation (startState);

    std::atomic<bool> stop { false };
    AudioReport audio;
    long parameterChanges = 0;
    std::thread audioThread ([&] { audio = processUntil (*instance, stop); });
    std::thread automationThread ([&] { parameterChanges = automateUntil (*instance, stop); });

    // The message thread: open the editor in a window, let it run its timers and
    // paint, save and restore the state while it is open, close it; again and
    // again for at least two seconds.
    int editorsOpened = 0, statesRestored = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (std::chrono::steady_clock::now() < until || editorsOpened < 3)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ++editorsOpened;
        {
            juce::DocumentWindow window ("Host", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            hosted::pump (150);

            juce::MemoryBlock state;
            instance->getStateInformation (state);
            instance->setStateInformation (state.getData(), (int) state.getSize());
            instance->setStateInformation (startState.getData(), (int) startState.getSize());
            statesRestored += 2;
            hosted::pump (100);

            window.clearContentComponent();
        }
        editor.reset();
        hosted::pump (20);
    }

    stop = true;
    audioThread.join();
    automationThread.join();

    EXPECT_GE (audio.blocks, 20) << "the audio thread hardly ran";
    EXPECT_GT (parameterChanges, 0);
    EXPECT_GE (statesRestored, 6);
    EXPECT_EQ (audio.nonFinite, 0);

    // Still a working plug-in: once the last automated values have reached it,
    // back to the saved state, and a tone goes through.
    hosted::settle (*instance, rate, blockSize);
    instance->setStateInformation (startState.getData(), (int) startState.getSize());
    hosted::settle (*instance, rate, blockSize);
    const auto output = hosted::run (*instance, hosted::buffer (signals::sine (440.0, rate, 16384)), {}, blockSize);
    const int latency = instance->getLatencySamples();
    ASSERT_LT (latency, output.getNumSamples() - 4096);
    const auto tail = hosted::channel (output, 0);
    EXPECT_GT (signals::rms (tail, latency + 2048, output.getNumSamples()), 0.05);
}
