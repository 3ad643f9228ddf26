#pragma once

#include <juce_core/juce_core.h>

/** What a FLAC file says of its length and what it really holds, found by
    decoding it once: a header may claim far more than the file holds (cut off,
    or damaged), and JUCE's reader pads what is missing with silence. */
struct FlacLength
{
    bool decoded = false;               // false: the file could not be read as FLAC at all
    juce::uint64 claimedFrames = 0;     // the stream header's sample count; 0: not stated
    juce::int64 heldFrames = 0;         // where the last frame that decodes whole ends
};

FlacLength measureFlacLength (const juce::File& file);
