#pragma once

namespace juce { class AudioProcessor; }

namespace marrowtide
{
    /** Whether the plug-in took the last state handed to its setStateInformation
        (which returns nothing). The VST3 wrapper applies its own part of a state,
        the bypass, only then: a state the plug-in refuses changes nothing. */
    bool acceptedLastState (const juce::AudioProcessor& processor) noexcept;
}
