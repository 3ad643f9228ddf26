// Where the processor meets its editor: the format layer's factory, and the
// processor's createEditor, which is defined here rather than in processor/ so
// that the processor builds, links and is tested without the editor.

#include "PluginEditor.h"
#include "PluginProcessor.h"

juce::AudioProcessorEditor* MarrowtideAudioProcessor::createEditor()
{
    return new MarrowtideAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MarrowtideAudioProcessor();
}
