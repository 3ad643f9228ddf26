// The processor and its editor in one process, driven from several threads at
// once as a host drives them: the audio thread processes blocks with notes and
// pitch-bend under the callback lock, a host thread automates every parameter,
// and the message thread opens and closes the editor, switches pitch-bend
// snapping on and off, holds and releases Shift, runs the panel's timer and
// saves and restores the state. Under ThreadSanitizer any unsynchronised access
// among them is reported and fails the run; in every build the audio stays finite.
// Its own executable, so the ThreadSanitizer build compiles only this file.

#include "BusyHost.h"
#include "EditorFixture.h"

namespace
{
    constexpr int blockSize = 512;
}

using Threads = EditorFixture;

TEST_F (Threads, AudioAutomationStateAndEditorTogether)
{
    juce::MemoryBlock startState;
    processor.getStateInformation (startState);

    std::atomic<bool> stop { false };
    busyhost::Progress progress;
    std::thread audioThread ([&]
    {
        busyhost::processUntil (stop, blockSize, progress, [&] (auto& buffer, auto& midi, int block)
        {
            // As a format layer calls it; now and then bypassed.
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (block % 16 == 15)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        });
    });
    std::thread automationThread ([&]
    {
        busyhost::automateUntil (stop, processor.getParameters(), progress,
                                 [] (auto& p, float value) { p.setValueNotifyingHost (value); });
    });

    // Each step waits until the audio thread has processed a block since the
    // last, and every few steps until the automation thread has moved every
    // parameter once more: the steps overlap with both however slow the machine
    // is. The limit only ends a run that hangs.
    const auto othersMovedOn = [&] (busyhost::Progress::Mark since, long rounds)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes (5);
        while (! progress.movedOn (since, 1, rounds))
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    };

    constexpr int editorCycles = 8;
    for (int cycle = 0; cycle < editorCycles; ++cycle)
    {
        auto& snap = openEditor().content->mainSnapButton;
        for (int step = 0; step < 20; ++step)
        {
            const auto mark = progress.mark();
            snap.setToggleState (step % 4 < 2, juce::sendNotificationSync);
            juce::ModifierKeys::currentModifiers = step % 2 == 0 ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier)
                                                                 : juce::ModifierKeys();
            panel().timerCallback();
            if (step % 5 == 0)
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (startState.getData(), (int) startState.getSize());
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
            EXPECT_TRUE (othersMovedOn (mark, step % 5 == 0 ? 1 : 0)) << "cycle " << cycle << ", step " << step;
        }
        closeEditor();
    }
    juce::ModifierKeys::currentModifiers = {};

    stop = true;
    audioThread.join();
    automationThread.join();

    EXPECT_EQ (progress.nonFinite.load(), 0);

    // With every thread stopped, a restore is still exact: what is saved again
    // is what was restored.
    processor.setStateInformation (startState.getData(), (int) startState.getSize());
    juce::MemoryBlock again;
    processor.getStateInformation (again);
    EXPECT_EQ (again, startState);
}
