#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The piano-key outlines of the editor's key strip: written out as the SVG
// resources that light up held keys, and drawn into the panel picture with
// the very same geometry so that the lit shapes cover the printed keys.
namespace artwork
{
struct KeyShape
{
    const char* fileName;
    float viewBoxWidth;
    float viewBoxHeight;
    std::vector<juce::Point<float>> outline;
};

// KeyC, KeyD, KeyE, KeyG, KeyA, KeySharp, in the order the strip indexes them.
const std::vector<KeyShape>& keyShapes();

juce::String toSvg (const KeyShape& shape);
juce::Path toPath (const KeyShape& shape);

struct StripKey
{
    juce::Rectangle<float> area;
    int shapeIndex;
    bool isBlack;
};

// Every key of the four-octave strip laid into area exactly as the strip widget
// lays them out (offsets summed key by key in single precision): the 28 white
// keys first, then the 20 black keys, which lie on top.
std::vector<StripKey> keyStripLayout (juce::Rectangle<float> area);

// The shape's outline stretched onto a key's rectangle the way a drawable is
// stretched to fit: its own bounds onto the rectangle.
juce::Path keyOutlineIn (const KeyShape& shape, juce::Rectangle<float> area);
} // namespace artwork
