#include "LEDlight.h"
#include "BinaryData.h"

LEDlight::LEDlight (EditorConnection& p, std::atomic<float>* levelToShow)
    : processor (&p),
      level (levelToShow),
      image (juce::ImageCache::getFromMemory (BinaryData::LED_green_png, BinaryData::LED_green_pngSize))
{
    jassert (level != nullptr);
    startTimer (20);
}

LEDlight::~LEDlight() = default;

void LEDlight::paint (juce::Graphics& g)
{
    g.setOpacity (opacity);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void LEDlight::timerCallback()
{
    if (level == nullptr)
        return;

    const auto v = level->load();
    opacity = v < 0.0f ? 0.0f : juce::jmin (v, 1.0f);

    // A separate exchange, not a read-modify-write: a raise that the audio
    // thread stores in between is lost for one tick, which only dims the light
    // early. No floor: the value keeps falling while nothing raises it.
    level->exchange (v - 0.05f);
    repaint();
}
