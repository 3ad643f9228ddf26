#pragma once

#include <juce_core/juce_core.h>

/** What a child process printed (stdout and stderr together) and how it ended. */
struct ChildRun
{
    juce::String output;
    juce::uint32 exitCode = 0;
};

/** Runs a command to its end; a command that cannot start reads as exit code 255. */
inline ChildRun runChild (const juce::StringArray& command)
{
    juce::ChildProcess child;
    ChildRun result;

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = "could not start " + command[0];
        result.exitCode = 255;
        return result;
    }

    result.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (10000);
    result.exitCode = child.getExitCode();
    return result;
}
