/*
 * Defines the orange key outlines, five white-key shapes and one black, in a static list built
 * once. It turns each outline into an SVG file or a juce::Path by visiting its points in order. It
 * also lays out a four-octave strip of key rectangles, each tagged with the index of its shape,
 * and stretches a shape to fill a given rectangle.
 */
#include "KeyShapes.h"

namespace artwork
{
namespace
{
    // A white key's visible top: an upper part as wide as the gap between its
    // black neighbours, and below it the key's full width.
    constexpr float shoulderY = 23.27f;
    // The bounds of a white key's outline inside its 10 × 35 view box.
    constexpr float keyRight = 9.98f;
    constexpr float keyBottom = 34.91f;

    // Points go clockwise from the top left. A shoulder notch is added on a side only when the
    // upper part is narrower there: KeyE's upper part reaches keyRight, so it has six points.
    std::vector<juce::Point<float>> whiteKey (float upperLeft, float upperRight)
    {
        std::vector<juce::Point<float>> points { { upperLeft, 0.0f }, { upperRight, 0.0f } };
        if (upperRight < keyRight)
            points.push_back ({ upperRight, shoulderY }), points.push_back ({ keyRight, shoulderY });
        points.push_back ({ keyRight, keyBottom });
        points.push_back ({ 0.0f, keyBottom });
        if (upperLeft > 0.0f)
            points.push_back ({ 0.0f, shoulderY }), points.push_back ({ upperLeft, shoulderY });
        return points;
    }

    juce::String number (float v)
    {
        // Two decimals with trailing zeros and point removed: 23.27 stays, 2.00 becomes "2".
        return juce::String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }
}

const std::vector<KeyShape>& keyShapes()
{
    static const std::vector<KeyShape> shapes {
        { "KeyC.svg", 10.0f, 35.0f, whiteKey (0.0f, 3.99f) },
        { "KeyD.svg", 10.0f, 35.0f, whiteKey (1.99f, 7.98f) },
        { "KeyE.svg", 10.0f, 35.0f, whiteKey (5.99f, keyRight) },
        { "KeyG.svg", 10.0f, 35.0f, whiteKey (2.0f, 5.99f) },
        { "KeyA.svg", 10.0f, 35.0f, whiteKey (3.99f, 7.98f) },
        { "KeySharp.svg", 6.0f, 22.0f, { { 0.0f, 0.0f }, { 5.99f, 0.0f }, { 5.99f, 21.82f }, { 0.0f, 21.82f } } },
    };
    return shapes;
}

juce::String toSvg (const KeyShape& shape)
{
    juce::String d;
    for (size_t i = 0; i < shape.outline.size(); ++i)
        d << (i == 0 ? "M" : " L") << number (shape.outline[i].x) << "," << number (shape.outline[i].y);
    d << " Z";

    const auto w = number (shape.viewBoxWidth), h = number (shape.viewBoxHeight);
    juce::String svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
        << "\" viewBox=\"0 0 " << w << " " << h << "\">\n"
        << "  <path d=\"" << d << "\" fill=\"#f97e04\" stroke=\"none\"/>\n"
        << "</svg>\n";
    return svg;
}

juce::Path toPath (const KeyShape& shape)
{
    juce::Path path;
    // front needs at least one point in the outline.
    path.startNewSubPath (shape.outline.front());
    for (size_t i = 1; i < shape.outline.size(); ++i)
        path.lineTo (shape.outline[i]);
    path.closeSubPath();
    return path;
}

std::vector<StripKey> keyStripLayout (juce::Rectangle<float> area)
{
    const auto w = area.getWidth(), h = area.getHeight();
    std::vector<StripKey> keys;

    // C D E F G A B: shape and the step in semitones to the next white key.
    constexpr int whiteShape[] = { 0, 1, 2, 0, 3, 4, 2 };
    constexpr int whiteStep[] = { 2, 2, 1, 2, 2, 2, 1 };
    float s = 0.0f;
    // The loop counts semitones up to 48, which is four octaves, and so makes 28 white keys. Each
    // key is w/32 wide but placed every w/28, leaving a gap between neighbours.
    for (int n = 0, k = 0; n < 48; k = (k + 1) % 7)
    {
        keys.push_back ({ { area.getX() + s, area.getY(), w / 32.0f, h }, whiteShape[k], false });
        n += whiteStep[k];
        s += w / 28.0f;
    }

    // C# D# F# G# A#: step to the next black key and the gap in units of w/168.
    constexpr int blackStep[] = { 2, 3, 2, 2, 3 };
    constexpr int blackGap[] = { 8, 10, 7, 7, 10 };
    // The gaps in one octave add up to 42 × w/168 = w/4, the same as seven white steps of w/28, so
    // the black keys stay in step over the 20 placed.
    s = w / 56.0f;
    for (int n = 1, k = 0; n < 48; k = (k + 1) % 5)
    {
        // Shape index 5 is KeySharp in keyShapes; black keys are 20/33 of the strip's height.
        keys.push_back ({ { area.getX() + s, area.getY(), w / 56.0f, h * 20.0f / 33.0f }, 5, true });
        n += blackStep[k];
        s += (float) blackGap[k] * w / 168.0f;
    }
    return keys;
}

juce::Path keyOutlineIn (const KeyShape& shape, juce::Rectangle<float> area)
{
    auto path = toPath (shape);
    // stretchToFit scales the two axes independently, so the shape fills the area even when their
    // proportions differ.
    path.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                             .getTransformToFit (path.getBounds(), area));
    return path;
}
} // namespace artwork
