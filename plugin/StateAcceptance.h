#pragma once

#include <cstddef>

namespace juce { class AudioProcessor; }

namespace marrowtide
{
    /** Whether the plug-in took the last state handed to its setStateInformation
        (which returns nothing). The VST3 wrapper applies its own part of a state,
        the bypass, only then: a state the plug-in refuses changes nothing. */
    bool acceptedLastState (const juce::AudioProcessor& processor) noexcept;

    /** The largest state in bytes the plug-in takes: the wrapper refuses a larger
        one as soon as it has read that much, before restoring any of it. */
    std::size_t largestState (const juce::AudioProcessor& processor) noexcept;
}
