#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class EditorConnection;

/** The four-octave key strip (MIDI notes 36 to 83): paints an orange key shape
    over every key whose keyDown flag is set, and nothing over the others; the
    background image behind it shows the keys themselves.

    Message thread only. keyDown is written by the audio thread; a flag that
    changes during a paint shows at the next repaint.
*/
class Keyboard : public juce::Component
{
public:
    Keyboard();
    ~Keyboard() override;

    void paint (juce::Graphics&) override;

    EditorConnection* processor = nullptr;   // assigned by the owner before the first paint
    std::unique_ptr<juce::Drawable> keyC;
    std::unique_ptr<juce::Drawable> keyD;
    std::unique_ptr<juce::Drawable> keyE;
    std::unique_ptr<juce::Drawable> keyG;
    std::unique_ptr<juce::Drawable> keyA;
    std::unique_ptr<juce::Drawable> keySharp;
    juce::Array<juce::Drawable*> drawables;          // the six shapes above, not owned

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keyboard)
};
