#include "StateAcceptance.h"
#include "PluginProcessor.h"

bool marrowtide::acceptedLastState (const juce::AudioProcessor& processor) noexcept
{
    // Another processor cannot say: it keeps the wrapper's usual behaviour.
    if (auto* ours = dynamic_cast<const MarrowtideAudioProcessor*> (&processor))
        return ours->acceptedLastState();

    return true;
}
