#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

class EditorConnection;

/** A 16 x 16 light whose opacity follows one of the processor's meters
    (inputLevel or midiActivity) and which lowers that meter by 0.05 every
    20 ms tick, so the light fades out unless the audio thread raises it again.

    Message thread only. The meter is shared with the audio thread: the decay is
    an atomic load followed by a separate atomic exchange, so a raise that lands
    between the two is overwritten by the decayed value (it shows one raise less).
*/
class LEDlight : public juce::Component,
                 public juce::Timer
{
public:
    LEDlight (EditorConnection& processor, std::atomic<float>* level);
    ~LEDlight() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    EditorConnection* processor;
    std::atomic<float>* level;
    float opacity = 0.0f;
    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDlight)
};
