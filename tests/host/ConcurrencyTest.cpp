// The built bundle driven from several threads at once, as a DAW drives it: an
// audio thread processes blocks with MIDI, a host thread automates every
// parameter (bypass too), and the message thread opens and closes the editor
// and saves and restores the state, five times over. Under ThreadSanitizer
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
    busyhost::Progress progress;
    std::thread audioThread ([&]
    {
        busyhost::processUntil (stop, blockSize, progress, [&] (auto& buffer, auto& midi, int)
        {
            instance->processBlock (buffer, midi);
        });
    });
    std::thread automationThread ([&]
    {
        busyhost::automateUntil (stop, automated, progress, [] (auto& p, float value) { p.setValue (value); });
    });

    // Pumps the message loop (the editor paints and runs its timers) until the
    // audio thread has processed a few blocks and the automation thread moved
    // every parameter twice since the mark: each step below then overlaps with
    // both, however slow the machine. The limit only ends a run that hangs.
    const auto othersMovedOn = [&] (busyhost::Progress::Mark since)
    {
        return hosted::pumpUntil ([&] { return progress.movedOn (since, 8, 2); }, 300000);
    };

    // The message thread: open the editor in a window, let it run its timers and
    // paint, save and restore the state while it is open, close it; a fixed
    // number of times, with the other threads running through each step.
    constexpr int editorCycles = 5;
    for (int cycle = 0; cycle < editorCycles; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";   // not an ASSERT: the threads must still be joined
            break;
        }
        {
            juce::DocumentWindow window ("Host", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            hosted::pump (150);
            EXPECT_TRUE (othersMovedOn (progress.mark())) << "cycle " << cycle << ": editor open";

            juce::MemoryBlock state;
            instance->getStateInformation (state);
            instance->setStateInformation (state.getData(), (int) state.getSize());
            instance->setStateInformation (startState.getData(), (int) startState.getSize());
            hosted::pump (100);
            EXPECT_TRUE (othersMovedOn (progress.mark())) << "cycle " << cycle << ": after the restores";

            // Hidden first, so the calls its last events posted run while it exists.
            window.setVisible (false);
            hosted::pump (50);
            window.clearContentComponent();
        }
        editor.reset();
        hosted::pump (20);
        EXPECT_TRUE (othersMovedOn (progress.mark())) << "cycle " << cycle << ": editor closed";
    }

    stop = true;
    audioThread.join();
    automationThread.join();

    EXPECT_EQ (progress.nonFinite.load(), 0);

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
