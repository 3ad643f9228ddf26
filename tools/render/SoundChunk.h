#pragma once

#include <juce_core/juce_core.h>

/** Where the sound of a WAV or AIFF file lies, read from the file's own chunk
    list: for a file whose header and contents disagree so badly that JUCE's
    reader finds no length in it. */
struct SoundChunk
{
    bool found = false;             // a "data" (WAV) or "SSND" (AIFF) chunk is there
    bool beforeFormat = false;      // it comes before the "fmt " or "COMM" chunk that describes it
    juce::int64 bytesHeld = 0;      // its sound bytes the file really holds
};

SoundChunk findSoundChunk (const juce::File& file);
