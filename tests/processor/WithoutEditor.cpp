// The processor tests link the processor alone, without the editor. Its
// createEditor is defined in plugin/ beside the editor it makes; here, where
// there is none, a test that asks for the plug-in's editor fails instead of
// getting a stand-in. The editor tests cover the real one.
#include "PluginProcessor.h"
#include <gtest/gtest.h>

juce::AudioProcessorEditor* MarrowtideAudioProcessor::createEditor()
{
    ADD_FAILURE() << "the processor tests are built without the editor: test it in tests/editor";
    return nullptr;
}
