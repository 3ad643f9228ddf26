#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box that paints nothing of its own: no background, outline or arrow,
    so only its text label shows over the panel's background image. Clicking it
    still opens its menu. */
class MyComboBox : public juce::ComboBox
{
public:
    MyComboBox() : juce::ComboBox (juce::String()) {}

    void paint (juce::Graphics&) override {}
};
