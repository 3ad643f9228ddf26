// The embedded pictures, font and key shapes: that each one decodes as what
// the editor takes it for, and that the printed key strip lines up with the
// shapes the strip lights over it.

#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
struct PictureCase
{
    const char* name;
    const char* data;
    int size;
    int width;
    int height;
    bool transparentCorners;
};

const PictureCase pictures[] = {
    { "background.png", BinaryData::background_png, BinaryData::background_pngSize, 1024, 578, false },
    { "followWheel.png", BinaryData::followWheel_png, BinaryData::followWheel_pngSize, 222, 222, true },
    { "Puck.png", BinaryData::Puck_png, BinaryData::Puck_pngSize, 55, 59, true },
    { "LED_green.png", BinaryData::LED_green_png, BinaryData::LED_green_pngSize, 16, 16, true },
};

juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

TEST (ResourcesTest, PicturesDecodeAtTheirDesignSize)
{
    for (auto& picture : pictures)
    {
        SCOPED_TRACE (picture.name);
        const auto image = decode (picture.data, picture.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        EXPECT_EQ (image.getHeight(), picture.height);

        // The dial, puck and light are drawn over the panel: anything opaque
        // in their corners would show as a square around them.
        if (picture.transparentCorners)
        {
            ASSERT_TRUE (image.hasAlphaChannel());
            const int r = picture.width - 1, b = picture.height - 1;
            for (auto corner : { juce::Point<int> (0, 0), { r, 0 }, { 0, b }, { r, b } })
                EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();
        }
    }
}

TEST (ResourcesTest, DialLooksDifferentWhenTurnedHalfWay)
{
    // The dial shows the wheel's position only by turning: a face that looked
    // the same after half a turn would hide every move.
    const auto dial = decode (BinaryData::followWheel_png, BinaryData::followWheel_pngSize);
    const int w = dial.getWidth(), h = dial.getHeight();
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto a = dial.getPixelAt (x, y), b = dial.getPixelAt (w - 1 - x, h - 1 - y);
            const int difference = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                   + std::abs (a.getBlue() - b.getBlue());
            if (difference > 120)
                ++differing;
        }
    EXPECT_GT (differing, 100);
}

TEST (ResourcesTest, FontIsTrueTypeAndDrawsTheEditorsCharacters)
{
    const juce::ScopedJuceInitialiser_GUI gui;  // glyph layout needs JUCE's message thread

    // The embedded font is loaded from memory; it must be a TrueType file
    // (outline tag 0x00010000), not a CFF-based OpenType one.
    ASSERT_GT (BinaryData::scifi2k2_ttfSize, 4);
    const auto* bytes = reinterpret_cast<const unsigned char*> (BinaryData::scifi2k2_ttf);
    EXPECT_EQ (bytes[0], 0x00);
    EXPECT_EQ (bytes[1], 0x01);
    EXPECT_EQ (bytes[2], 0x00);
    EXPECT_EQ (bytes[3], 0x00);

    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::scifi2k2_ttf, (size_t) BinaryData::scifi2k2_ttfSize);
    ASSERT_NE (typeface, nullptr);

    // Every character the editor prints with it: readouts, banner, titles.
    const juce::String characters ("0123456789.-+ VST3AAXbitv enter value out of range");
    for (auto c : characters)
    {
        if (c == ' ')
            continue;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);
        juce::Path outline;
        typeface->getOutlineForGlyph (glyphs[0], outline);
        EXPECT_FALSE (outline.isEmpty()) << juce::String::charToString (c);
    }
}

struct KeyShapeCase
{
    const char* name;
    const char* data;
    int size;
    float upperLeft, upperRight; // in the shape's own units
    float width, height;         // of its outline
};

const KeyShapeCase keyShapes[] = {
    { "KeyC.svg", BinaryData::KeyC_svg, BinaryData::KeyC_svgSize, 0.0f, 3.99f, 9.98f, 34.91f },
    { "KeyD.svg", BinaryData::KeyD_svg, BinaryData::KeyD_svgSize, 1.99f, 7.98f, 9.98f, 34.91f },
    { "KeyE.svg", BinaryData::KeyE_svg, BinaryData::KeyE_svgSize, 5.99f, 9.98f, 9.98f, 34.91f },
    { "KeyG.svg", BinaryData::KeyG_svg, BinaryData::KeyG_svgSize, 2.0f, 5.99f, 9.98f, 34.91f },
    { "KeyA.svg", BinaryData::KeyA_svg, BinaryData::KeyA_svgSize, 3.99f, 7.98f, 9.98f, 34.91f },
    { "KeySharp.svg", BinaryData::KeySharp_svg, BinaryData::KeySharp_svgSize, 0.0f, 5.99f, 5.99f, 21.82f },
};

TEST (ResourcesTest, KeyShapesParseWithTheirOutlineAndOrangeFill)
{
    // Drawables and glyph layout are components and GUI objects: they need JUCE's message thread.
    const juce::ScopedJuceInitialiser_GUI gui;

    for (auto& key : keyShapes)
    {
        SCOPED_TRACE (key.name);
        auto drawable = juce::Drawable::createFromImageData (key.data, (size_t) key.size);
        ASSERT_NE (drawable, nullptr);

        // The strip stretches the shape's own bounds onto a key: they must be
        // the whole key, or lit keys come out shrunk or shifted.
        const auto bounds = drawable->getDrawableBounds();
        EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f);
        EXPECT_NEAR (bounds.getY(), 0.0f, 0.01f);
        EXPECT_NEAR (bounds.getWidth(), key.width, 0.01f);
        EXPECT_NEAR (bounds.getHeight(), key.height, 0.01f);

        // Render at 10 pixels per unit and probe the outline: inside and just
        // outside the upper part, and across the full-width lower part.
        constexpr float scale = 10.0f;
        juce::Image image (juce::Image::ARGB, (int) std::ceil (key.width * scale), (int) std::ceil (key.height * scale), true);
        {
            juce::Graphics g (image);
            drawable->draw (g, 1.0f, juce::AffineTransform::scale (scale));
        }
        auto alphaAt = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)).getAlpha(); };
        const auto upperMiddle = (key.upperLeft + key.upperRight) * 0.5f;

        EXPECT_EQ (image.getPixelAt ((int) (upperMiddle * scale), (int) (5.0f * scale)), juce::Colour (249, 126, 4));
        if (key.upperLeft > 0.0f)
            EXPECT_EQ (alphaAt (key.upperLeft - 0.3f, 10.0f), 0);
        if (key.upperRight < key.width)
            EXPECT_EQ (alphaAt (key.upperRight + 0.3f, 10.0f), 0);
        if (key.height > 30.0f)
            for (float x : { 0.3f, 5.0f, key.width - 0.3f })
                EXPECT_EQ (alphaAt (x, 30.0f), 255) << "lower part at x " << x;
    }
}

TEST (ResourcesTest, PrintedKeysSitWhereTheStripLightsThem)
{
    // The strip covers (89, 526, 336 x 36) of the panel: white keys 10.5 wide
    // every 12 pixels, black keys 6 wide at 6, 22, 42, 56 and 70 pixels into
    // each 84-pixel octave, 21.8 high. The picture must print light keys and
    // dark keys exactly there, with dark gaps between the white keys.
    const auto panel = decode (BinaryData::background_png, BinaryData::background_pngSize);
    ASSERT_TRUE (panel.isValid());
    constexpr int left = 89, top = 526;

    auto isLightBlue = [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.6f && c.getBlue() > c.getRed(); };
    auto isDarkBlue = [] (juce::Colour c)
    { return c.getPerceivedBrightness() < 0.35f && c.getBlue() > c.getRed() + 20; };

    for (int white = 0; white < 28; ++white)
    {
        const int x = left + white * 12;
        EXPECT_TRUE (isLightBlue (panel.getPixelAt (x + 5, top + 30))) << "white key " << white;
        EXPECT_FALSE (isLightBlue (panel.getPixelAt (x + 11, top + 30))) << "gap after white key " << white;
    }

    const int blackOffsets[] = { 6, 22, 42, 56, 70 };
    for (int octave = 0; octave < 4; ++octave)
        for (int offset : blackOffsets)
        {
            const int x = left + octave * 84 + offset;
            EXPECT_TRUE (isDarkBlue (panel.getPixelAt (x + 3, top + 11))) << "black key at " << x;
            EXPECT_FALSE (isDarkBlue (panel.getPixelAt (x + 3, top + 27))) << "below black key at " << x;
        }
}
} // namespace
