// The host tests run with JUCE's message loop on the main thread, as a DAW's
// UI thread. The same executable also serves as the child process in which the
// editor check runs, so that what the leak detector prints when the plug-in's
// module unloads can be read from outside.

#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <cstring>

// The concurrency tests' executable leaves the editor's child runs out.
#ifndef MARROWTIDE_HOST_CHILD_RUNS
 #define MARROWTIDE_HOST_CHILD_RUNS 1
#endif

int main (int argc, char** argv)
{
    // Run as a JUCE-based DAW runs: as a standalone application, for which
    // JUCE sets Xlib up for threads and installs its X error handlers (without
    // them a bare X server's missing window-manager atoms end the process).
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceRunning;

#if MARROWTIDE_HOST_CHILD_RUNS
    if (argc > 1 && std::strcmp (argv[1], hosted::editorChildOption) == 0)
        return hosted::runEditorInHostChild();
    if (argc > 1 && std::strcmp (argv[1], hosted::leakChildOption) == 0)
        return hosted::runLeakOnPurposeChild();
#endif

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
