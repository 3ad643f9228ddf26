#pragma once

#include <juce_core/juce_core.h>

/** "Rendering n%" on stderr as a render goes. On a terminal it is one line
    rewritten in place; into a log or a pipe, where a carriage return does not
    go back, each step is a line of its own and comes at every tenth at most. */
class ProgressLine
{
public:
    /** Writes in place when stderr is a terminal, in lines otherwise. */
    ProgressLine();
    explicit ProgressLine (bool inPlace);
    /** Ends the line, so that a message of a render that failed starts a line of its own. */
    ~ProgressLine();

    void show (juce::int64 done, juce::int64 total);
    /** Ends the line written in place. */
    void finish();

private:
    bool inPlace;
    int shownPercent = -1;
};
