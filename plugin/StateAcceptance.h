#pragma once

#include <cstddef>

namespace juce { class AudioProcessor; }

namespace marrowtide
{
    /** Hands a state to the plug-in (its setStateInformation, which returns
        nothing) and answers whether the plug-in took it. The VST3 wrapper applies
        its own part of a state, the bypass, and tells the host the state was
        loaded only then: a state the plug-in refuses changes nothing. */
    bool restoreState (juce::AudioProcessor& processor, const void* data, int sizeInBytes);

    /** The largest state in bytes the plug-in takes: the wrapper refuses a larger
        one as soon as it has read that much, before restoring any of it. */
    std::size_t largestState (const juce::AudioProcessor& processor) noexcept;
}
