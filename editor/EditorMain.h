#pragma once

#include "FollowDial.h"
#include "Keyboard.h"
#include "LEDlight.h"
#include "MarrowtideLookAndFeel.h"
#include "MyComboBox.h"
#include "SnapSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

class EditorConnection;

/** The panel that fills the editor window: builds, styles and places every
    control in the design pixels of the background image (main wheel and the
    common controls in the left half, timbre wheel in the right), binds them to
    the processor's parameters, and keeps what only the screen has (the
    wheels' and rings' snapping steps, the knob read-out) in line with them.
    The controls act through their attachments alone: the processor follows
    its parameters itself. The window scales the panel as a whole.

    Message thread only. It reaches the processor through EditorConnection
    alone.
*/
class EditorMain : public juce::Component,
                   public juce::Button::Listener,
                   public juce::Slider::Listener,
                   public juce::ComboBox::Listener,
                   public juce::Timer
{
public:
    explicit EditorMain (EditorConnection& processor);
    ~EditorMain() override;

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback() override;

    /** Applies a changed size divisor to the panel, then tells the window
        through onSizeDivisorChanged; the timer calls it once it has found and
        cleared the processor's sizeChanged. */
    void updateSize();

    /** Set by the window that holds the panel, which follows the new ratio:
        the panel knows nothing of its window. */
    std::function<void()> onSizeDivisorChanged;

    /** The window's width-over-height ratio for the size divisor d. */
    float computeAspectRatio (float sizeDivisor) const noexcept;

    EditorConnection& audioProcessor;

    double mainRangeSemitones = 0.0;
    double timbreRangeSemitones = 0.0;

    juce::TextButton mainSnapButton { "Off" };
    juce::TextButton midiOptionsButton { "Multi" };
    std::unique_ptr<juce::SnapSlider> mainWheel;
    std::unique_ptr<juce::SnapSlider> mainRing;
    juce::Slider mainGravityKnob;
    juce::Slider mainInertiaKnob;
    MyComboBox mainRangeBox;
    std::unique_ptr<LEDlight> levelLed;
    std::unique_ptr<LEDlight> midiLed;
    juce::Slider mainSmoothKnob;
    juce::Slider mixerKnob;
    FollowDial mainFollow;
    Keyboard keyboard;
    juce::Label valueLabel;
    std::unique_ptr<juce::SnapSlider> timbreWheel;
    std::unique_ptr<juce::SnapSlider> timbreRing;
    juce::TextButton timbreSnapButton { "Off" };
    juce::Slider timbreGravityKnob;
    juce::Slider timbreInertiaKnob;
    juce::Slider timbreSmoothKnob;
    MyComboBox timbreRangeBox;
    FollowDial timbreFollow;

    int valueLabelCountdown = 0;   // timer ticks before valueLabel hides; 0 = none pending

    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;

    std::unique_ptr<MainRotaryDraw> wheelLookAndFeel;
    std::unique_ptr<RotaryTick> knobLookAndFeel;
    std::unique_ptr<RotaryDisplayTick> ringLookAndFeel;
    std::unique_ptr<MarrowtideLookAndFeel> buttonLookAndFeel;
    std::unique_ptr<MidiOptionsLookAndFeel> midiLookAndFeel;

    juce::Image background;          // the picture and the source of the design size
    juce::TextButton sizeToggleButton;
    float aspectRatio = 0.88f;       // as last computed; the state restore writes it too

private:
    void loadImages();
    static void setRangeSnap (double range, juce::SnapSlider& ring, juce::SnapSlider& wheel,
                              const juce::Button& snapButton);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorMain)
};
