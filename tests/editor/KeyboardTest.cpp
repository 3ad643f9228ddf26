// The key strip: rendered into an image, orange must lie over the held keys
// and nowhere else. One set of cases uses flat stand-in shapes, which make the
// key rectangles exact; another uses the embedded key shapes themselves.

#include "BinaryData.h"
#include "Keyboard.h"
#include "PluginProcessor.h"
#include "RecordingRenderer.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
const juce::Colour orange (249, 126, 4);

bool isOrange (juce::Colour c)
{
    return c.getAlpha() > 250 && std::abs (c.getRed() - 249) <= 2 && std::abs (c.getGreen() - 126) <= 2
           && std::abs (c.getBlue() - 4) <= 2;
}

bool isBlank (juce::Colour c) { return c.getAlpha() == 0; }

bool isBlack (int n)
{
    const auto inOctave = n % 12;
    return inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
}

// Key rectangles from the layout: white keys w/32 wide every w/28; black keys
// w/56 wide, 20/33 of the height, at 3, 11, 21, 28 and 35 168ths of the width
// into each quarter-width octave.
juce::Rectangle<float> keyRect (int n, float w, float h)
{
    const auto octave = (float) (n / 12) * w / 4.0f;
    const auto inOctave = n % 12;

    if (isBlack (inOctave))
    {
        const std::map<int, int> leftUnits { { 1, 3 }, { 3, 11 }, { 6, 21 }, { 8, 28 }, { 10, 35 } };
        return { octave + (float) leftUnits.at (inOctave) * w / 168.0f, 0.0f, w / 56.0f, h * 20.0f / 33.0f };
    }

    const std::map<int, int> whiteIndex { { 0, 0 }, { 2, 1 }, { 4, 2 }, { 5, 3 }, { 7, 4 }, { 9, 5 }, { 11, 6 } };
    return { octave + (float) whiteIndex.at (inOctave) * w / 28.0f, 0.0f, w / 32.0f, h };
}

std::unique_ptr<juce::Drawable> flatShape (juce::Colour colour, float width, float height)
{
    auto shape = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, width, height);
    shape->setPath (p);
    shape->setFill (colour);
    return shape;
}

struct KeyboardTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    MarrowtideAudioProcessor processor;
    Keyboard keyboard;

    KeyboardTest()
    {
        keyboard.processor = &processor;
        keyboard.setSize (336, 36);
    }

    void hold (std::initializer_list<int> notes)
    {
        for (auto& k : processor.keyDown)
            k = false;
        for (auto note : notes)
            processor.keyDown[note - 36] = true;
    }

    juce::Image render()
    {
        juce::Image img (juce::Image::ARGB, keyboard.getWidth(), keyboard.getHeight(), true);
        juce::Graphics g (img);
        keyboard.paint (g);
        return img;
    }

    // Stand-ins: every white key a full orange rectangle, every black key a blue one.
    void useFlatShapes()
    {
        keyboard.keyC = flatShape (orange, 10.0f, 35.0f);
        keyboard.keyD = flatShape (orange, 10.0f, 35.0f);
        keyboard.keyE = flatShape (orange, 10.0f, 35.0f);
        keyboard.keyG = flatShape (orange, 10.0f, 35.0f);
        keyboard.keyA = flatShape (orange, 10.0f, 35.0f);
        keyboard.keySharp = flatShape (juce::Colours::blue, 6.0f, 22.0f);
        keyboard.drawables.clearQuick();
        keyboard.drawables.add (keyboard.keyC.get(), keyboard.keyD.get(), keyboard.keyE.get(),
                                keyboard.keyG.get(), keyboard.keyA.get(), keyboard.keySharp.get());
    }
};

// Which held key a pixel centre lies in (black keys on top), or -1.
int keyAt (const std::set<int>& held, float px, float py, float w, float h, float margin)
{
    for (int pass = 0; pass < 2; ++pass)
        for (int n : held)
            if (isBlack (n) == (pass == 0) && keyRect (n - 36, w, h).reduced (margin).contains (px, py))
                return n;
    return -1;
}

bool nearAnyEdge (const std::set<int>& held, float px, float py, float w, float h)
{
    for (int n : held)
    {
        const auto r = keyRect (n - 36, w, h);
        if (r.expanded (1.0f).contains (px, py) && ! r.reduced (1.0f).contains (px, py))
            return true;
    }
    return false;
}
} // namespace

TEST_F (KeyboardTest, FlatShapesLandExactlyOnTheHeldKeysRectangles)
{
    useFlatShapes();

    const std::vector<std::set<int>> keySets {
        { 36 },                        // leftmost white key, C
        { 37 },                        // first black key
        { 83 },                        // rightmost white key, B
        { 82 },                        // last black key
        { 36, 37, 38 },                // C# over both neighbours
        { 41, 47, 53, 59, 65, 71, 77 },// F and B keys through the octaves
        { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 },
    };

    for (auto size : { juce::Point<int> (336, 36), juce::Point<int> (672, 72), juce::Point<int> (500, 40) })
    {
        keyboard.setSize (size.x, size.y);
        const auto w = (float) size.x, h = (float) size.y;

        for (const auto& held : keySets)
        {
            SCOPED_TRACE (juce::String (size.x) + " " + juce::String (*held.begin()));
            for (auto& k : processor.keyDown)
                k = false;
            for (auto n : held)
                processor.keyDown[n - 36] = true;

            const auto img = render();
            int wrong = 0;

            for (int y = 0; y < img.getHeight(); ++y)
                for (int x = 0; x < img.getWidth(); ++x)
                {
                    const auto px = (float) x + 0.5f, py = (float) y + 0.5f;
                    if (nearAnyEdge (held, px, py, w, h))
                        continue;   // anti-aliased edge pixels

                    const auto key = keyAt (held, px, py, w, h, 0.0f);
                    const auto c = img.getPixelAt (x, y);
                    const bool ok = key < 0 ? isBlank (c)
                                  : isBlack (key) ? c == juce::Colours::blue
                                                  : isOrange (c);
                    wrong += ok ? 0 : 1;
                }

            EXPECT_EQ (wrong, 0);
        }
    }
}

TEST_F (KeyboardTest, NothingHeldOrOutOfViewDrawsNothing)
{
    for (auto notes : { std::initializer_list<int> {}, std::initializer_list<int> { 84 } })
    {
        hold (notes);
        const auto img = render();
        EXPECT_EQ (fractionOfPixels (img, img.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0.0f);
    }
}

TEST_F (KeyboardTest, EmbeddedShapesShowOrangeOnlyOverHeldKeys)
{
    for (auto* shape : keyboard.drawables)
        ASSERT_NE (shape, nullptr);

    const auto w = 336.0f, h = 36.0f;
    const std::vector<std::set<int>> keySets {
        { 36 }, { 37 }, { 83 }, { 82 }, { 36, 37, 38, 39, 40 }, { 41, 42, 43, 44, 45, 46, 47 }, { 48, 60, 72 },
    };

    for (const auto& held : keySets)
    {
        SCOPED_TRACE (*held.begin());
        for (auto& k : processor.keyDown)
            k = false;
        for (auto n : held)
            processor.keyDown[n - 36] = true;

        const auto img = render();
        int strayOrange = 0;

        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getPixelAt (x, y).getAlpha() != 0
                     && keyAt (held, (float) x + 0.5f, (float) y + 0.5f, w, h, -1.0f) < 0)
                    ++strayOrange;

        EXPECT_EQ (strayOrange, 0);

        for (int n : held)
        {
            SCOPED_TRACE (n);
            const auto r = keyRect (n - 36, w, h);
            // Black keys fill their rectangle; white keys show their full-width
            // lower part below the black keys.
            const auto solid = isBlack (n) ? r.reduced (1.0f)
                                           : r.withTop (h * 23.27f / 34.91f + 1.0f).reduced (1.0f, 0.0f).withTrimmedBottom (1.0f);
            EXPECT_EQ (fractionOfPixels (img, solid.getSmallestIntegerContainer().reduced (1), isOrange), 1.0f);
        }
    }
}

TEST_F (KeyboardTest, WhiteKeyShapesLeaveRoomForTheBlackKeys)
{
    // Upper parts, in tenths of a white key's width: C and F 0-4, D 2-8, E and B 6-10, G 2-6, A 4-8.
    struct Case { int note; float upperFrom, upperTo; };
    const Case cases[] {
        { 36, 0.0f, 0.399f }, { 38, 0.199f, 0.798f }, { 40, 0.599f, 0.998f }, { 41, 0.0f, 0.399f },
        { 43, 0.2f, 0.599f }, { 45, 0.399f, 0.798f }, { 47, 0.599f, 0.998f }, { 83, 0.599f, 0.998f },
    };

    keyboard.setSize (672, 72);   // twice the panel's size, for whole pixels to sample
    const auto w = 672.0f, h = 72.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        hold ({ c.note });
        const auto img = render();
        const auto r = keyRect (c.note - 36, w, h);
        const auto upperY = (int) (h * 0.3f);   // well above the lower part

        for (int x = (int) r.getX(); x < (int) r.getRight(); ++x)
        {
            const auto fraction = ((float) x + 0.5f - r.getX()) / r.getWidth();
            if (std::abs (fraction - c.upperFrom) < 0.08f || std::abs (fraction - c.upperTo) < 0.08f)
                continue;   // edge of the upper part
            const bool inside = fraction > c.upperFrom && fraction < c.upperTo;
            EXPECT_EQ (isOrange (img.getPixelAt (x, upperY)), inside) << "x " << x;
            EXPECT_TRUE (isOrange (img.getPixelAt (x, (int) (h * 0.85f)))) << "lower part, x " << x;
        }
    }
}

TEST_F (KeyboardTest, RenderForALook)
{
    // Over the panel's own key art, at twice the panel's size.
    const auto background = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);
    hold ({ 36, 40, 43, 49, 54, 60, 64, 67, 70, 82, 83 });
    juce::Image img (juce::Image::ARGB, 672, 72, true);
    keyboard.setSize (672, 72);
    {
        juce::Graphics g (img);
        g.drawImage (background, 0, 0, 672, 72, 89, 526, 336, 36);
        keyboard.paintEntireComponent (g, false);
    }
    savePng (img, "key_strip.png");
    EXPECT_GT (fractionOfPixels (img, img.getBounds(), isOrange), 0.05f);
}
