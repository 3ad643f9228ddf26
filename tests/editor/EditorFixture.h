#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** A prepared processor (44.1 kHz, so the wheels have their range and a
    rateScale of 1) and, on request, its editor made the way a host makes it.
    Timers are never left to the message loop: tests call timerCallback()
    themselves, so every step is deterministic. */
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
    {
        processor.prepareToPlay (44100.0, 512);
    }

    ~EditorFixture() override
    {
        closeEditor();
    }

    MarrowtideAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<MarrowtideAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        // A failed cast would leave the processor's editor unowned; fail loudly instead.
        if (editor == nullptr)
            throw std::runtime_error ("createEditor did not return the Marrowtide editor");
        return *editor;
    }

    void closeEditor()
    {
        // As a host's wrapper does before it deletes the editor.
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    EditorMain& panel() { return *editor->content; }

    void setParameter (const juce::String& id, float plainValue)
    {
        processor.setParameterValue (id, plainValue);
    }

    float parameter (const juce::String& id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    /** A block without samples, as the audio thread runs it: it applies the
        moves the editor asked for (wheel jumps, a fade restart). */
    void audioBlock()
    {
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer none;
        processor.processBlock (empty, none);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    MarrowtideAudioProcessor processor;
    std::unique_ptr<MarrowtideAudioProcessorEditor> editor;
};
