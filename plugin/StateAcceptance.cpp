#include "StateAcceptance.h"
#include "PluginProcessor.h"

bool marrowtide::restoreState (juce::AudioProcessor& processor, const void* data, int sizeInBytes)
{
    if (auto* ours = dynamic_cast<MarrowtideAudioProcessor*> (&processor))
        return ours->restoreState (data, sizeInBytes);

    // Another processor cannot say: it keeps the wrapper's usual behaviour.
    processor.setStateInformation (data, sizeInBytes);
    return true;
}

std::size_t marrowtide::largestState (const juce::AudioProcessor& processor) noexcept
{
    if (dynamic_cast<const MarrowtideAudioProcessor*> (&processor) != nullptr)
        return (std::size_t) MarrowtideAudioProcessor::largestState;

    // The bound the wrapper had before: what fits in an int.
    return 0x7ffffffe;
}
