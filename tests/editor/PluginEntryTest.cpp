// The plug-in's entry as a format layer uses it: the factory makes the
// processor, and the processor's editor is the Marrowtide window.
#include "EditorFixture.h"

TEST (PluginEntry, MakesTheProcessorAndItsEditor)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<MarrowtideAudioProcessor*> (processor.get()), nullptr);
    ASSERT_TRUE (processor->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<MarrowtideAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (processor->getActiveEditor(), editor.get());

    processor->editorBeingDeleted (editor.get());  // as a host does before deleting it
}
