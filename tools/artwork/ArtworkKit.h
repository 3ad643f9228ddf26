#pragma once

#include <juce_graphics/juce_graphics.h>

// Small drawing helpers shared by the artwork generator's pictures.
namespace artwork
{
// The panel's colours. The orange is the one the key shapes and the puck's
// centre line use, so that everything the user moves shares one accent.
namespace colours
{
    const juce::Colour accent { 0xfff97e04 };
    const juce::Colour panelTop { 0xff2a3039 };
    const juce::Colour panelBottom { 0xff171b21 };
    const juce::Colour label { 0xffc9d2dc };
    const juce::Colour labelDim { 0xff7f8b98 };
    const juce::Colour well { 0xff0b0e12 };
    const juce::Colour scaleBandTop { 0xff7186a0 };
    const juce::Colour scaleBandBottom { 0xff54667b };
    const juce::Colour whiteKeyTop { 0xffcfe6f8 };
    const juce::Colour whiteKeyBottom { 0xff8fbfe6 };
    const juce::Colour blackKeyTop { 0xff2c5486 };
    const juce::Colour blackKeyBottom { 0xff14294a };
}

// The typeface shipped as scifi2k2.ttf; every printed label uses it.
void setLabelTypeface (juce::Typeface::Ptr typeface);
juce::Font labelFont (float height);

// Text centred in area, with extra letter spacing as a share of the height.
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                float height, juce::Colour colour, float tracking = 0.08f,
                juce::Justification justification = juce::Justification::centred);

// Fills path into g as a blurred, offset shadow of the given opacity.
void drawSoftShadow (juce::Graphics& g, const juce::Path& path, juce::Point<float> offset,
                     float blurRadius, float opacity, juce::Rectangle<int> canvas);

// Adds fine, seeded grain to the pixels of area (amount in 0..255 steps);
// streak > 0 stretches the grain horizontally into a brushed-metal look.
void addGrain (juce::Image& image, juce::Rectangle<int> area, float amount, float streak, juce::uint32 seed);

// Multiplies the alpha of every pixel outside the circle by zero and
// anti-aliases its edge, so a round picture has a clean transparent ground.
void clipToCircle (juce::Image& image, juce::Point<float> centre, float radius);

bool writePng (const juce::Image& image, const juce::File& file);

juce::Point<float> polar (juce::Point<float> centre, float radius, float angleFromUp);
} // namespace artwork
