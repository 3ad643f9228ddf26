// The built bundle driven from several threads at once, as a DAW drives it: an
// audio thread processes blocks with MIDI, a host thread automates every
// parameter (bypass too), and the message thread opens and closes the editor
// and saves and restores the state, for a few seconds. Under ThreadSanitizer
// any unsynchronised access among them is reported and fails the run; in
// every build the plug-in must keep producing finite audio and keep working.

#include "BusyHost.h"
#include "HostedPlugin.h"
#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
}

TEST (Concurrency, AudioAutomationStateAndEditorTogether)
{
    if (! hosted::haveDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    auto instance = hosted::create (rate, blockSize);
    ASSERT_NE (instance, nullptr) << "could not instantiate " << hosted::bundle().getFullPathName();

    juce::MemoryBlock startState;
    instance->getStateInformation (startState);

    // The plug-in's own parameters, not the VST3 layer's MIDI CC stand-ins, and
    // not "Toggle Size": each time the plug-in resizes its window, JUCE's host-side
    // XEmbed component posts a call that holds a plain pointer to itself, which
    // crashes the host when the window closes before the call runs. The
    // in-process concurrency test automates the size toggle.
    juce::Array<juce::AudioProcessorParameter*> automated;
    for (auto* p : instance->getParameters())
        if (! p->getName (100).startsWith ("MIDI CC ") && p->getName (100) != "Toggle Size")
            automated.add (p);

    std::atomic<bool> stop { false };
    busyhost::AudioReport audio;
    std::thread audioThread ([&]
    {
        audio = busyhost::processUntil (stop, blockSize, [&] (auto& buffer, auto& midi, int)
        {
            instance->processBlock (buffer, midi);
        });
    });
    std::thread automationThread ([&]
    {
        busyhost::automateUntil (stop, automated, [] (auto& p, float value) { p.setValue (value); });
    });

    // The message thread: open the editor in a window, let it run its timers and
    // paint, save and restore the state while it is open, close it; again and
    // again for at least two seconds.
    int editorsOpened = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (std::chrono::steady_clock::now() < until || editorsOpened < 3)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";   // not an ASSERT: the threads must still be joined
            break;
        }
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
            hosted::pump (100);

            // Hidden first, so the calls its last events posted run while it exists.
            window.setVisible (false);
            hosted::pump (50);
            window.clearContentComponent();
        }
        editor.reset();
        hosted::pump (20);
    }

    stop = true;
    audioThread.join();
    automationThread.join();

    EXPECT_GE (audio.blocks, 20) << "the audio thread hardly ran";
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
