#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorConnection;

/** The rotating face inside a wheel's ring: shows where the simulated wheel
    really is (its WheelState position, which trails the slider through the
    physics), the shift in semitones as text, and once, about ten seconds after
    it is created, a fading banner with the format, bit width and version.

    Message thread only. Polls the processor every 20 ms; reads `position` and
    `range` of a WheelState that the audio thread writes every sample.
*/
class FollowDial : public juce::Component,
                   public juce::Timer
{
public:
    FollowDial();
    ~FollowDial() override;

    /** Starts following wheel `wheelIndex` (0 main, 1 timbre) of `processor`. */
    void setProcessor (EditorConnection& processor, int wheelIndex);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** "VST3 64 bit  v.5.21" and the like. */
    juce::String bannerText() const;
    /** Opacity the banner is drawn at for the current count; 0 while it is hidden. */
    float bannerOpacity() const noexcept;

    int wheelIndex = 0;
    float wheelPosition = 0.0f;     // the wheel's position as read at the latest tick
    float shownSemitones = 0.0f;    // the shift written by the latest paint
    int bannerStart = 300;          // the banner shows while 0 < bannerCountdown < bannerStart
    // The owner copies its wheel's angles in here; the framework's defaults
    // stand until then so that an early paint has defined angles.
    juce::Slider::RotaryParameters rotary { juce::MathConstants<float>::pi * 1.2f,
                                            juce::MathConstants<float>::pi * 2.8f,
                                            true };
    EditorConnection* processor = nullptr;
    juce::Image wheelImage;
    juce::String bitsText;
    juce::String formatName;
    juce::Font font;
    int bannerCountdown = 800;      // ticks left; falls by one per tick while positive

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FollowDial)
};
