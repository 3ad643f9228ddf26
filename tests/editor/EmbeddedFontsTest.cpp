// The embedded typeface and the fallback that makes the framework's plain
// texts draw on a machine without system fonts. ctest also runs this suite
// with JUCE_FONT_PATH pointing at an empty place, where JUCE finds no fonts.

#include "EmbeddedFonts.h"
#include "RecordingRenderer.h"
#include <gtest/gtest.h>

namespace
{
struct EmbeddedFontsTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;

    static bool hasInk (const juce::Image& img)
    {
        return fractionOfPixels (img, img.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 128; }) > 0.0f;
    }

    static juce::Image renderLabel (const juce::String& text)
    {
        juce::Label label ({}, text);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setFont (juce::Font (20.0f));
        label.setBounds (0, 0, 120, 30);
        juce::Image img (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (img);
        label.paintEntireComponent (g, false);
        return img;
    }
};
} // namespace

TEST_F (EmbeddedFontsTest, EmbeddedTypefaceHasGlyphs)
{
    auto typeface = EmbeddedFonts::createTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().isNotEmpty());

    for (auto c : juce::String ("+-.0123456789AZaz"))
    {
        juce::Path outline;
        EXPECT_TRUE (typeface->getOutlineForGlyph ((int) c, outline)) << (char) c;
        EXPECT_FALSE (outline.isEmpty()) << (char) c;
    }

    const auto font = EmbeddedFonts::makeFont (20.0f);
    EXPECT_EQ (font.getTypefaceName(), typeface->getName());
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (EmbeddedFonts::makeFont().getHeight(), 14.0f);
}

TEST_F (EmbeddedFontsTest, FallbackIsInstalledOnlyWithoutSystemFonts)
{
    juce::LookAndFeel_V4 lf;
    const juce::Font plain (14.0f);

    EXPECT_FALSE (EmbeddedFonts::installFallback (lf, true));
    EXPECT_NE (lf.getTypefaceForFont (plain)->getName(), EmbeddedFonts::createTypeface()->getName());

    EXPECT_TRUE (EmbeddedFonts::installFallback (lf, false));
    EXPECT_EQ (lf.getTypefaceForFont (plain)->getName(), EmbeddedFonts::createTypeface()->getName());
    // Named typefaces are left to the framework.
    EXPECT_NE (lf.getTypefaceForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, 0))->getName(),
               EmbeddedFonts::createTypeface()->getName());
}

TEST_F (EmbeddedFontsTest, PlainTextsDrawOnceTheFallbackIsOnTheDefaultLookAndFeel)
{
    auto& defaultLf = juce::LookAndFeel::getDefaultLookAndFeel();
    const bool systemFonts = EmbeddedFonts::systemFontsAvailable();

    EXPECT_EQ (EmbeddedFonts::installFallback (defaultLf), ! systemFonts);
    EXPECT_TRUE (hasInk (renderLabel ("Single 12")));

    if (! systemFonts)
    {
        // Without fonts the framework draws no text at all: the fallback is what makes ink.
        defaultLf.setDefaultSansSerifTypeface (nullptr);
        EXPECT_FALSE (hasInk (renderLabel ("Single 12")));
    }

    defaultLf.setDefaultSansSerifTypeface (nullptr);
}
