/*
 * Paints the three small bitmaps the editor lays over the panel: a turning dial, the puck that
 * rides the wheel's track, and a lit green light. Each function builds a transparent ARGB image
 * and draws into it with local helpers for circles, radial fills and spokes, plus helpers from the
 * shared kit. The functions share no state.
 */
#include "SmallArtwork.h"

#include "ArtworkKit.h"

namespace artwork
{
namespace
{
    // A circle path of the given radius around centre, used for fills, strokes and the light's
    // lens.
    juce::Path disc (juce::Point<float> centre, float radius)
    {
        juce::Path p;
        p.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        return p;
    }

    // The stops are fractions of radius, because point2 lies radius away from centre; 1.0 lands on
    // that circle. The gradient's centre need not be the path's, as in the light's lens.
    void fillRadial (juce::Graphics& g, const juce::Path& p, juce::Point<float> centre, float radius,
                     std::initializer_list<std::pair<double, juce::Colour>> stops)
    {
        juce::ColourGradient gradient;
        gradient.isRadial = true;
        gradient.point1 = centre;
        gradient.point2 = centre.translated (radius, 0.0f);
        for (auto& [proportion, colour] : stops)
            gradient.addColour (proportion, colour);
        g.setGradientFill (gradient);
        g.fillPath (p);
    }

    void radialLine (juce::Graphics& g, juce::Point<float> c, float angle, float r0, float r1, float width)
    {
        g.drawLine ({ polar (c, r0, angle), polar (c, r1, angle) }, width);
    }
}

juce::Image drawFollowDial()
{
    constexpr int size = 222;
    const juce::Point<float> c { size * 0.5f, size * 0.5f };
    // rim is half the size, so the outer disc touches all four edges; the band spans 86 to 103 and
    // the face lies inside 86.
    const float rim = 111.0f, bandOuter = 103.0f, faceEdge = 86.0f;
    const auto pi = juce::MathConstants<float>::pi;

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    // Only radially symmetric shading: the picture turns, and light that turned
    // with it would give the game away.
    fillRadial (g, disc (c, rim), c, rim,
                { { 0.0, juce::Colour (0xff404954) }, { 0.90, juce::Colour (0xff4d5764) }, { 0.955, juce::Colour (0xff616c79) }, { 1.0, juce::Colour (0xff23282f) } });

    // Knurled rim.
    for (int i = 0; i < 144; ++i)
    {
        // There are 144 teeth, 2.5 degrees apart. The light line sits half a step (1.25 degrees)
        // further on, so dark and light lines alternate.
        const auto a = (float) i * 2.0f * pi / 144.0f;
        g.setColour (juce::Colour (0xff1b1f25).withAlpha (0.85f));
        radialLine (g, c, a, bandOuter + 1.5f, rim - 1.2f, 1.1f);
        g.setColour (juce::Colour (0xff8d99a6).withAlpha (0.55f));
        radialLine (g, c, a + pi / 144.0f, bandOuter + 2.0f, rim - 1.6f, 0.7f);
    }

    // Graduated band.
    fillRadial (g, disc (c, bandOuter), c, bandOuter,
                { { 0.0, juce::Colour (0xff151a20) }, { 0.82, juce::Colour (0xff161b21) }, { 0.97, juce::Colour (0xff10141a) }, { 1.0, juce::Colour (0xff07090c) } });
    for (int i = 0; i < 72; ++i)
    {
        const auto a = (float) i * 2.0f * pi / 72.0f;
        // Every sixth of the 72 five-degree ticks is major, giving 12 ticks 30 degrees apart.
        // Major ticks start at 89.5 instead of 94.5.
        const bool major = i % 6 == 0;
        g.setColour (major ? juce::Colour (0xffb4bfca) : juce::Colour (0xff66727f));
        radialLine (g, c, a, major ? 89.5f : 94.5f, 100.5f, major ? 1.6f : 1.0f);
    }

    // The face: a shallow dish with faint turning marks.
    fillRadial (g, disc (c, faceEdge), c, faceEdge,
                { { 0.0, juce::Colour (0xff2b343f) }, { 0.7, juce::Colour (0xff212831) }, { 1.0, juce::Colour (0xff181d24) } });
    // This draws rings at radii 8, 13, ... 78, fifteen in all, stopping before 83.
    for (float r = 8.0f; r < faceEdge - 3.0f; r += 5.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.025f));
        g.strokePath (disc (c, r), juce::PathStrokeType (0.8f));
    }
    // A dark line on the face's edge and a faint light one 1.5 pixels inside it form the dish's
    // lip.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (disc (c, faceEdge), juce::PathStrokeType (1.6f));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (disc (c, faceEdge - 1.5f), juce::PathStrokeType (0.8f));

    // The marker: an orange index through the band and a thin line into the face.
    juce::Path index;
    // The apex sits just outside the face, at 87. The base sits at 110 and spans plus and minus
    // 0.055 radians, so the index crosses both the band and the knurl.
    index.addTriangle (polar (c, faceEdge + 1.0f, 0.0f),
                       polar (c, rim - 1.0f, -0.055f), polar (c, rim - 1.0f, 0.055f));
    // The outline is stroked before the fill, so only its outer half stays visible around the
    // orange.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (index, juce::PathStrokeType (2.0f));
    g.setColour (colours::accent);
    g.fillPath (index);
    g.setColour (colours::accent.brighter (0.4f));
    g.drawLine ({ polar (c, rim - 2.0f, 0.0f), polar (c, faceEdge + 3.0f, 0.0f) }, 0.8f);

    // A tapered needle from the index toward the centre, clear of the readout.
    juce::Path needle;
    // The needle tapers from 3.6 pixels wide at 84 above centre to 1.2 wide at 56 above it.
    needle.startNewSubPath (c.x - 1.8f, c.y - faceEdge + 2.0f);
    needle.lineTo (c.x + 1.8f, c.y - faceEdge + 2.0f);
    needle.lineTo (c.x + 0.6f, c.y - 56.0f);
    needle.lineTo (c.x - 0.6f, c.y - 56.0f);
    needle.closeSubPath();
    g.setColour (colours::accent.withAlpha (0.9f));
    g.fillPath (needle);

    addGrain (image, image.getBounds(), 2.0f, 0.0f, 0x5eed0001);
    clipToCircle (image, c, rim);
    return image;
}

juce::Image drawPuck()
{
    constexpr int w = 55, h = 59;
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);

    // A rounded body that narrows to a blunt tip, so it points at the scale.
    const float cx = w * 0.5f;
    juce::Path body;
    // Four cubic segments are mirrored about cx (46.8 against 8.2, 48.2 against 6.8). The tip is
    // at y 3, the widest point near y 33.5, the base at 54.5.
    body.startNewSubPath (cx, 3.0f);
    body.cubicTo (cx + 3.0f, 3.0f, 45.0f, 20.0f, 46.8f, 33.5f);
    body.cubicTo (48.2f, 46.0f, 39.0f, 54.5f, cx, 54.5f);
    body.cubicTo (16.0f, 54.5f, 6.8f, 46.0f, 8.2f, 33.5f);
    body.cubicTo (10.0f, 20.0f, cx - 3.0f, 3.0f, cx, 3.0f);
    body.closeSubPath();

    // The shadow goes first, so the body painted next covers the part beneath it.
    drawSoftShadow (g, body, { 0.0f, 1.2f }, 2.2f, 0.8f, image.getBounds());

    // Edge: a light grey skirt; face: a brighter, slightly domed top.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffe9ecef), 3.0f, juce::Colour (0xffa9b0b8), 55.0f));
    g.fillPath (body);

    auto face = body;
    // The face shrinks about (cx, 33), near the body's widest point, so a band of the skirt stays
    // visible all round.
    face.applyTransform (juce::AffineTransform::scale (0.86f, 0.88f, cx, 33.0f));
    juce::ColourGradient dome (juce::Colours::white, cx - 4.0f, 26.0f, juce::Colour (0xffdfe3e8), cx + 20.0f, 40.0f, true);
    g.setGradientFill (dome);
    g.fillPath (face);
    g.setColour (juce::Colour (0xff8e969f).withAlpha (0.45f));
    g.strokePath (face, juce::PathStrokeType (0.7f));

    g.setColour (juce::Colour (0xff5d6670).withAlpha (0.8f));
    g.strokePath (body, juce::PathStrokeType (0.9f));

    juce::Path line;
    // A 3.2 by 41 pixel bar runs down the centre line from y 8.5 to 49.5. It is outlined before it
    // is filled, so only the outline's outer half shows.
    line.addRoundedRectangle (cx - 1.6f, 8.5f, 3.2f, 41.0f, 1.6f);
    g.setColour (juce::Colour (0xff7a3c00).withAlpha (0.45f));
    g.strokePath (line, juce::PathStrokeType (0.8f));
    g.setColour (colours::accent);
    g.fillPath (line);
    return image;
}

juce::Image drawGreenLed()
{
    constexpr int size = 16;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const juce::Point<float> c { 8.0f, 8.0f };

    // The glow covers the whole 16-pixel square.
    fillRadial (g, disc (c, 8.0f), c, 8.0f,
                { { 0.0, juce::Colour (0xa060ff50) }, { 0.6, juce::Colour (0x5530e030) }, { 1.0, juce::Colour (0x0020c020) } });
    // The gradient's centre sits 0.8 pixels up and left, and 5.2 plus 0.8 gives its radius of 6.0.
    // So the last stop falls on the lens's lower-right edge.
    fillRadial (g, disc (c, 5.2f), c.translated (-0.8f, -0.8f), 6.0f,
                { { 0.0, juce::Colour (0xfff0ffe6) }, { 0.35, juce::Colour (0xff7dff5e) }, { 0.75, juce::Colour (0xff2fd52c) }, { 1.0, juce::Colour (0xff138a1c) } });
    g.setColour (juce::Colour (0xff0b4a12).withAlpha (0.7f));
    g.strokePath (disc (c, 5.2f), juce::PathStrokeType (0.6f));
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    // The highlight sits up and left of centre, where the shifted gradient is brightest.
    g.fillEllipse (5.0f, 4.6f, 3.0f, 2.0f);
    return image;
}
} // namespace artwork
