#pragma once

#include "SnapSlider.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The panel's look-and-feels. Each derives directly from juce::LookAndFeel_V4
    and overrides only the drawing it changes. The background image already
    shows the wheels' rings, the knob bodies and the keys: these draw only what
    moves or what the user presses. Colours are read from the look-and-feel's
    own colour table, never from the component, so the panel styles a whole
    family of controls in one place. Message thread only; none keeps state
    between calls, so one instance serves any number of controls.
*/

/** The two wheels: the puck image standing on the wheel's orbit at the angle of
    the slider's value, its tip pointing away from the centre. */
class MainRotaryDraw : public juce::LookAndFeel_V4
{
public:
    MainRotaryDraw();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    juce::Image puckImg;   // Puck.png, shared through the image cache

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainRotaryDraw)
};

/** The seven knobs: one bar, in the thumb colour, turning about the knob's centre. */
class RotaryTick : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
};

/** The scale rings: a tick every fifth of a semitone, a long tick and a number
    every semitone (every second one above 24 semitones), for the range in the
    ring's snapTo. The slider's value plays no part. */
class RotaryDisplayTick : public juce::LookAndFeel_V4
{
public:
    RotaryDisplayTick();
    ~RotaryDisplayTick() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    juce::Font smallFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryDisplayTick)
};

/** The snap and size buttons, the range boxes and their menus: buttons draw a
    rounded fill only while pressed; menu items are centred with a tick column. */
class MarrowtideLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~MarrowtideLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};

/** The MIDI-mode button: as MarrowtideLookAndFeel, with a smaller button font. */
class MidiOptionsLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~MidiOptionsLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
