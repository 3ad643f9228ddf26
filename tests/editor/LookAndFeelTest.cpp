// The panel's look-and-feels: what each draws, where, and in which colour.
// Drawing goes through RecordingRenderer, so each case reads back both the
// drawing calls and the pixels of a headless Image.

#include "EmbeddedFonts.h"
#include "MarrowtideLookAndFeel.h"
#include "MyComboBox.h"
#include "PluginProcessor.h"
#include "SnapSlider.h"
#include "RecordingRenderer.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Together with endAngle this spans 1.6 pi, so position 0.5 lands on 1.2 pi + 0.8 pi = 2 pi,
// straight up, which later cases use as the upright pose.
constexpr float startAngle = 1.2f * pi;   // the framework's default rotary angles
constexpr float endAngle = 2.8f * pi;

// For a rotation by theta at scale s, mat00 is s cos theta and mat10 is s sin theta, so atan2
// returns theta in (-pi, pi] whatever the scale. Value angles run from 1.2 pi to 2.8 pi, so
// results are compared through angleDifference rather than directly.
float angleOf (const juce::AffineTransform& t)
{
    return std::atan2 (t.mat10, t.mat00);
}

// Difference of two angles, folded into [-pi, pi].
float angleDifference (float a, float b)
{
    // std::remainder rounds the quotient to the nearest whole turn. For example, a = 2.8 pi
    // against b = 0.8 pi gives 2 pi, which folds to 0.
    return std::remainder (a - b, 2.0f * pi);
}

// Maps a point in the drawn image's or path's own coordinates to where the recorded transform puts
// it on the canvas.
juce::Point<float> apply (const juce::AffineTransform& t, juce::Point<float> p)
{
    return p.transformedBy (t);
}

// A puck stand-in with a red mark at its tip and a blue one at its tail, so
// that the test can see which way the drawn image points.
juce::Image makeMarkerPuck()
{
    // 55 x 59 matches the embedded artwork's size, so the transform under test is the same one the
    // real puck gets. Both marks straddle column 27.5, the image's horizontal centre, with red
    // centred at y 5.5 and blue at y 53.5.
    juce::Image img (juce::Image::ARGB, 55, 59, true);
    juce::Graphics g (img);
    g.setColour (juce::Colours::red);
    g.fillRect (23, 1, 9, 9);
    g.setColour (juce::Colours::blue);
    g.fillRect (23, 49, 9, 9);
    return img;
}

// Averages the centres of every matching pixel, hence the +0.5 offsets. With no match it returns
// (-1, -1), which callers reject by checking x >= 0.
juce::Point<float> centroidOf (const juce::Image& img, std::function<bool (juce::Colour)> pred)
{
    // Sums are kept in double so that tens of thousands of pixel centres add up without float
    // rounding.
    double sx = 0, sy = 0;
    int n = 0;

    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (pred (img.getPixelAt (x, y)))
            {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }

    return n == 0 ? juce::Point<float> (-1.0f, -1.0f)
                  : juce::Point<float> ((float) (sx / n), (float) (sy / n));
}

// Alpha above 128 drops the faint resampled fringes. The opposite channel's upper bound keeps red
// and blue marks apart even where they blend.
bool isReddish (juce::Colour c)  { return c.getAlpha() > 128 && c.getRed() > 128 && c.getBlue() < 100; }
bool isBluish (juce::Colour c)   { return c.getAlpha() > 128 && c.getBlue() > 128 && c.getRed() < 100; }

// Each case gets its own GUI initialiser, so images, fonts and components can be made without a
// running app.
struct LookAndFeelTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;

    // As the panel does: texts draw even where the machine has no fonts.
    LookAndFeelTest()  { EmbeddedFonts::installFallback (juce::LookAndFeel::getDefaultLookAndFeel()); }
    // The constructor installs the fallback on the process-wide default look-and-feel. Resetting
    // the typeface here keeps it from carrying over into later tests.
    ~LookAndFeelTest() override { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr); }
};
} // namespace

//==============================================================================
// Puck

TEST_F (LookAndFeelTest, PuckStandsOnItsOrbitAtTheValueAngleWithItsTipOutwards)
{
    // The marker puck replaces the artwork so the pixels show which end points outwards.
    MainRotaryDraw lf;
    lf.puckImg = makeMarkerPuck();
    juce::Slider slider;

    for (float pos : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        SCOPED_TRACE (pos);
        juce::Image img (juce::Image::ARGB, 330, 330, true);
        RecordingRenderer rec (img);
        {
            juce::Graphics g (rec);
            // The recorder captures the drawing call while still letting it render into img, so
            // both the transform and the pixels can be checked.
            lf.drawRotarySlider (g, 0, 0, 330, 330, pos, startAngle, endAngle, slider);
        }

        // Nothing but the puck: no track, outline or text.
        ASSERT_EQ (rec.ops.size(), 1u);
        ASSERT_EQ (rec.ops[0].kind, RecordingRenderer::Kind::image);
        const auto t = rec.ops[0].transform;

        // Value angle, linear in position. For example, pos 0.25 gives 1.2 pi + 0.4 pi = 1.6 pi.
        const auto a = startAngle + pos * (endAngle - startAngle);
        // Angles are measured clockwise from straight up and screen y grows downward, hence sin
        // for x and -cos for y.
        const juce::Point<float> outwards (std::sin (a), -std::cos (a));
        const juce::Point<float> centre (165.0f, 165.0f);
        // The orbit radius is 0.416 of the 330 side, that is 137.28 px from the centre.
        const auto expectedCentre = centre + outwards * 137.28f;
        // The puck is scaled by width / 356. At 330 px that is about 0.927.
        const auto scale = 330.0f / 356.0f;

        // (27.5, 29.5) is the centre of the 55 x 59 image.
        const auto drawnCentre = apply (t, { 27.5f, 29.5f });
        EXPECT_NEAR (drawnCentre.x, expectedCentre.x, 1e-3f);
        EXPECT_NEAR (drawnCentre.y, expectedCentre.y, 1e-3f);

        // The image's top edge (its tip) lies further out along the same radius.
        const auto drawnTip = apply (t, { 27.5f, 0.0f });
        // The tip sits half the image height, 29.5 px scaled to about 27.3 px, beyond the centre
        // along the same radius.
        EXPECT_NEAR (drawnTip.x, (expectedCentre + outwards * (29.5f * scale)).x, 1e-3f);
        EXPECT_NEAR (drawnTip.y, (expectedCentre + outwards * (29.5f * scale)).y, 1e-3f);
        // The length of the transform's first column is the scale, whatever the rotation.
        EXPECT_NEAR (std::hypot (t.mat00, t.mat10), scale, 1e-5f);
        EXPECT_NEAR (angleDifference (angleOf (t), a), 0.0f, 1e-5f);

        // And in the pixels: the red tip lies outside the blue tail, on the value's radius.
        const auto tip = centroidOf (img, isReddish);
        const auto tail = centroidOf (img, isBluish);
        ASSERT_GE (tip.x, 0.0f);
        ASSERT_GE (tail.x, 0.0f);
        // The marks' centres are 48 px apart in the image, about 44.5 px once scaled, so the 30 px
        // margin still holds after resampling blurs them.
        EXPECT_GT (tip.getDistanceFrom (centre), tail.getDistanceFrom (centre) + 30.0f);
        // This uses the same clockwise-from-up convention as outwards, so it is comparable with
        // the value angle a.
        const auto tipAngle = std::atan2 (tip.x - centre.x, centre.y - tip.y);
        // The 0.02 rad tolerance absorbs the centroid's pixel quantisation.
        EXPECT_NEAR (angleDifference (tipAngle, a), 0.0f, 0.02f);
    }
}

// Checks the pose at position 0.5, where the puck should stand straight above the centre,
// unrotated, across several bounds.
TEST_F (LookAndFeelTest, PuckCentreUsesTruncatedHalvesAndOrbitsOnTheSmallerSide)
{
    MainRotaryDraw lf;
    lf.puckImg = makeMarkerPuck();
    juce::Slider slider;

    struct Case { int x, y, w, h; float cx, cy, orbit, scale; };
    // 331 / 2 truncates to 165. In the last case the orbit is 0.416 x 300 = 124.8 from the height,
    // while the scale is 400 / 356, about 1.124, from the width.
    const Case cases[] {
        { 0, 0, 331, 331, 165.0f, 165.0f, 0.416f * 331.0f, 331.0f / 356.0f },  // odd size: half a pixel toward the origin
        { 10, 20, 330, 330, 175.0f, 185.0f, 137.28f, 330.0f / 356.0f },        // offset rectangle
        { 0, 0, 400, 300, 200.0f, 150.0f, 0.416f * 300.0f, 400.0f / 356.0f },  // orbit on the height, scale by the width
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        // The canvas is 420 px square, large enough for the 400 x 300 case.
        juce::Image img (juce::Image::ARGB, 420, 420, true);
        RecordingRenderer rec (img);
        {
            juce::Graphics g (rec);
            lf.drawRotarySlider (g, c.x, c.y, c.w, c.h, 0.5f, startAngle, endAngle, slider);
        }
        ASSERT_EQ (rec.ops.size(), 1u);
        const auto t = rec.ops[0].transform;
        const auto drawnCentre = apply (t, { 27.5f, 29.5f });
        EXPECT_NEAR (drawnCentre.x, c.cx, 1e-3f);
        // At the top of the orbit only y moves: the centre lies orbit pixels above cy, with x
        // unchanged.
        EXPECT_NEAR (drawnCentre.y, c.cy - c.orbit, 1e-3f);
        // mat00 equal to the scale and mat10 zero means no rotation at the middle value.
        EXPECT_NEAR (t.mat00, c.scale, 1e-5f);   // upright at the middle value
        EXPECT_NEAR (t.mat10, 0.0f, 1e-5f);
    }
}

TEST_F (LookAndFeelTest, PuckImageComesFromTheEmbeddedArtwork)
{
    MainRotaryDraw lf;
    ASSERT_TRUE (lf.puckImg.isValid());
    EXPECT_EQ (lf.puckImg.getWidth(), 55);
    // The width and height match the marker puck, so the geometry cases above hold for the real
    // artwork.
    EXPECT_EQ (lf.puckImg.getHeight(), 59);
    EXPECT_TRUE (lf.puckImg.hasAlphaChannel());

    // A render of a wheel, for a look at the artwork in place.
    juce::Slider slider;
    juce::Image img (juce::Image::ARGB, 330, 330, true);
    {
        juce::Graphics g (img);
        // The dark fill only makes the artwork visible in the saved picture. Nothing is asserted
        // on these pixels.
        g.fillAll (juce::Colour (0xff182430));
        // All four positions are drawn onto one canvas, so the picture shows the puck at each of
        // them.
        for (float pos : { 0.0f, 0.3f, 0.5f, 1.0f })
            lf.drawRotarySlider (g, 0, 0, 330, 330, pos, startAngle, endAngle, slider);
    }
    savePng (img, "puck_orbit.png");
}

//==============================================================================
// Knob bar

TEST_F (LookAndFeelTest, KnobBarTurnsAboutTheCentreInTheLookAndFeelsThumbColour)
{
    RotaryTick lf;
    lf.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    juce::Slider slider;
    // Red on the slider against white on the look-and-feel proves which colour source the bar
    // uses.
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::red);   // the slider's own colour plays no part

    for (float pos : { 0.0f, 0.3f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (pos);
        juce::Image img (juce::Image::ARGB, 77, 77, true);
        RecordingRenderer rec (img);
        {
            juce::Graphics g (rec);
            lf.drawRotarySlider (g, 0, 0, 77, 77, pos, startAngle, endAngle, slider);
        }

        // A single path is all the bar draws: no track, outline or text.
        ASSERT_EQ (rec.ops.size(), 1u);
        const auto& op = rec.ops[0];
        ASSERT_EQ (op.kind, RecordingRenderer::Kind::path);
        EXPECT_EQ (op.colour, juce::Colours::white);

        // Same bar for every value: 0.05 m wide, from 0.2 m to 0.45 m above the centre.
        const auto b = op.path.getBounds();
        // With m = 77: the width is 0.05 x 77 = 3.85, centred on x = 0 so it starts at -1.925. The
        // top is -0.45 x 77 = -34.65 and the bottom -0.2 x 77 = -15.4, with negative y pointing up
        // before rotation.
        EXPECT_NEAR (b.getX(), -1.925f, 1e-4f);
        EXPECT_NEAR (b.getWidth(), 3.85f, 1e-4f);
        EXPECT_NEAR (b.getY(), -34.65f, 1e-4f);
        EXPECT_NEAR (b.getBottom(), -15.4f, 1e-4f);

        const auto a = startAngle + pos * (endAngle - startAngle);
        const auto origin = apply (op.transform, { 0.0f, 0.0f });
        // The centre is 77 / 2 = 38.5 unrounded, unlike the puck's truncated half.
        EXPECT_NEAR (origin.x, 38.5f, 1e-4f);
        EXPECT_NEAR (origin.y, 38.5f, 1e-4f);
        EXPECT_NEAR (angleDifference (angleOf (op.transform), a), 0.0f, 1e-5f);

        // Pixels: white along the value's radius, nothing opposite it or at the centre.
        const juce::Point<float> dir (std::sin (a), -std::cos (a));
        // 25 px out lies between 15.4 and 34.65, inside the bar.
        const auto on = juce::Point<float> (38.5f, 38.5f) + dir * 25.0f;
        // The same distance on the opposite side must stay empty, since the bar extends one way
        // only.
        const auto opposite = juce::Point<float> (38.5f, 38.5f) - dir * 25.0f;
        EXPECT_GT (img.getPixelAt ((int) on.x, (int) on.y).getAlpha(), 200);
        EXPECT_EQ (img.getPixelAt ((int) opposite.x, (int) opposite.y).getAlpha(), 0);
        // The centre pixel is empty because the bar starts 15.4 px out.
        EXPECT_EQ (img.getPixelAt (38, 38).getAlpha(), 0);
    }
}

TEST_F (LookAndFeelTest, KnobBarCentreIsTheUnroundedHalfAndScalesWithTheSmallerSide)
{
    RotaryTick lf;
    juce::Slider slider;

    struct Case { int x, y, w, h; float cx, cy, m; };
    // For the first two cases the centre is half the side unrounded, for example 331 gives 165.5
    // and 47 gives 23.5. m is the smaller side, which sets the bar's length.
    const Case cases[] {
        { 0, 0, 331, 331, 165.5f, 165.5f, 331.0f },
        { 0, 0, 47, 47, 23.5f, 23.5f, 47.0f },       // the mixer knob
        { 4, 6, 100, 60, 52.0f, 33.0f, 60.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w);
        juce::Image img (juce::Image::ARGB, 340, 340, true);
        RecordingRenderer rec (img);
        {
            juce::Graphics g (rec);
            lf.drawRotarySlider (g, c.x, c.y, c.w, c.h, 0.5f, startAngle, endAngle, slider);
        }
        ASSERT_EQ (rec.ops.size(), 1u);
        const auto origin = apply (rec.ops[0].transform, { 0.0f, 0.0f });
        EXPECT_NEAR (origin.x, c.cx, 1e-4f);
        EXPECT_NEAR (origin.y, c.cy, 1e-4f);
        // The bar runs from 0.2 m to 0.45 m, so its height is 0.25 m. For the 47 px knob that is
        // 11.75 px.
        EXPECT_NEAR (rec.ops[0].path.getBounds().getHeight(), 0.25f * c.m, 1e-4f);
    }
}

//==============================================================================
// Scale ring

namespace
{
// Splits one ring render into tick paths, glyph draws, the drawn strings and the pixels, so cases
// can check each separately.
struct RingRender
{
    std::vector<RecordingRenderer::Op> ticks;
    juce::StringArray numbers;
    std::vector<RecordingRenderer::Op> glyphs;
    juce::Image image;
};

// Always draws at position 0.5, because the ring picture is expected not to depend on the value.
RingRender renderRing (RotaryDisplayTick& lf, juce::Slider& ring, int size = 430)
{
    RingRender r;
    r.image = juce::Image (juce::Image::ARGB, size, size, true);
    RecordingRenderer rec (r.image);
    {
        juce::Graphics g (rec);
        lf.drawRotarySlider (g, 0, 0, size, size, 0.5f, startAngle, endAngle, ring);
    }
    r.ticks = rec.ofKind (RecordingRenderer::Kind::path);
    r.glyphs = rec.ofKind (RecordingRenderer::Kind::glyph);
    r.numbers = rec.texts();
    return r;
}

// Only values of 1 and above get a sign: 3 gives "+3", while 0 stays "0" and -2 stays "-2".
juce::String numberText (int v)
{
    return v >= 1 ? "+" + juce::String (v) : juce::String (v);
}
} // namespace

TEST_F (LookAndFeelTest, RingDrawsTicksAndNumbersForEachRange)
{
    MarrowtideAudioProcessor processor;
    juce::SnapSlider ring (processor);
    RotaryDisplayTick lf;
    // Ticks are expected in the look-and-feel's thumb colour and numbers in its text-box highlight
    // colour.
    lf.setColour (juce::Slider::thumbColourId, juce::Colour (0xff203040));
    lf.setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::antiquewhite);
    // Colours set on the ring itself do not count.
    ring.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    ring.setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::red);

    struct Case { int range, ticks, longTicks, first, last, numberStep; };
    // Five ticks per semitone plus a closing one, with every fifth tick long. Range 12 gives 5 x
    // 12 + 1 = 61 ticks, 13 long, and numbers -6 to +6. Range 48 numbers every second semitone.
    const Case cases[] {
        { 2, 11, 3, -1, 1, 1 },
        { 4, 21, 5, -2, 2, 1 },
        { 6, 31, 7, -3, 3, 1 },
        { 12, 61, 13, -6, 6, 1 },
        { 24, 121, 25, -12, 12, 1 },
        { 48, 241, 49, -24, 24, 2 },
    };

    const auto m = 430.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        // snapTo chooses the range that the ring draws.
        ring.snapTo = c.range;
        const auto r = renderRing (lf, ring);

        ASSERT_EQ ((int) r.ticks.size(), c.ticks);
        // Angle between neighbouring ticks. For range 12 it is 1.6 pi / 60, about 0.0838 rad.
        const auto delta = (endAngle - startAngle) / (5.0f * (float) c.range);
        int longCount = 0;

        for (size_t i = 0; i < r.ticks.size(); ++i)
        {
            const auto& tick = r.ticks[i];
            EXPECT_EQ (tick.colour, juce::Colour (0xff203040));
            const auto b = tick.path.getBounds();
            // A tick counts as long when its height is 0.065 m, that is 27.95 px at m = 430.
            const bool isLong = std::abs (b.getHeight() - 0.065f * m) < 1e-3f;
            EXPECT_EQ (isLong, i % 5 == 0) << "tick " << i;
            longCount += isLong ? 1 : 0;
            // The outer end of a long tick is 0.46 m from the centre and that of a short one 0.465
            // m, measured as the most negative y before rotation.
            EXPECT_NEAR (b.getY(), isLong ? -0.46f * m : -0.465f * m, 1e-3f);
            EXPECT_NEAR (angleDifference (angleOf (tick.transform), startAngle + (float) i * delta), 0.0f, 1e-4f);
            const auto origin = apply (tick.transform, { 0.0f, 0.0f });
            // Every tick is rotated about the ring's centre, 430 / 2 = 215.
            EXPECT_NEAR (origin.x, 215.0f, 1e-3f);
            EXPECT_NEAR (origin.y, 215.0f, 1e-3f);
        }

        EXPECT_EQ (longCount, c.longTicks);
        // The last tick stands at the end angle although it is reached by repeated addition.
        EXPECT_NEAR (angleDifference (angleOf (r.ticks.back().transform), endAngle), 0.0f, 1e-4f);

        juce::StringArray expected;
        // The expected labels run from first to last in numberStep steps, in the order they should
        // be drawn.
        for (int v = c.first; v <= c.last; v += c.numberStep)
            expected.add (numberText (v));

        EXPECT_EQ (r.numbers.joinIntoString (" "), expected.joinIntoString (" "));

        for (auto& glyph : r.glyphs)
            EXPECT_EQ (glyph.colour, juce::Colours::antiquewhite);
    }
}

TEST_F (LookAndFeelTest, RingNumbersStandOnTheirLongTicksWithSignedOnesShiftedLeft)
{
    MarrowtideAudioProcessor processor;
    juce::SnapSlider ring (processor);
    RotaryDisplayTick lf;

    for (int range : { 12, 48 })
    {
        SCOPED_TRACE (range);
        ring.snapTo = range;
        const auto r = renderRing (lf, ring);

        // Oracle: the same texts drawn into the boxes that the geometry gives,
        // 0.4416 m out along each semitone's direction and half a pixel down.
        const auto m = 430.0f;
        // Mirrors the ring's rule of labelling every second semitone above range 24.
        const auto step = range > 24 ? 2 : 1;
        juce::Image scratch (juce::Image::ARGB, 430, 430, true);
        RecordingRenderer oracle (scratch);
        {
            juce::Graphics g (oracle);
            g.setFont (0.0425f * m);

            for (int v = -range / 2; v <= range / 2; v += step)
            {
                // Semitone v maps proportionally onto the arc. For example, with range 12, v = 0
                // gives 1.2 pi + 0.5 x 1.6 pi = 2 pi, the top.
                const auto a = startAngle + (float) (v + range / 2) / (float) range * (endAngle - startAngle);
                // 0.4416 x 430 is about 189.9 px from the centre.
                const juce::Point<float> p (215.0f + 0.4416f * m * std::sin (a),
                                            215.0f - 0.4416f * m * std::cos (a) + 0.5f);
                // Each label is centred in a 0.6 m box, 258 px square, around its anchor.
                auto box = juce::Rectangle<float> (0.6f * m, 0.6f * m).withCentre (p);
                // Labels of +1 and above move 0.01 m, 4.3 px, to the left.
                if (v >= 1)
                    box = box.translated (-0.01f * m, 0.0f);
                // The colour plays no part here, since only glyph characters, positions and
                // heights are compared.
                g.setColour (juce::Colours::white);
                g.drawText (numberText (v), box, juce::Justification::centred, true);
            }
        }

        const auto expectedGlyphs = oracle.ofKind (RecordingRenderer::Kind::glyph);
        ASSERT_EQ (r.glyphs.size(), expectedGlyphs.size());

        for (size_t i = 0; i < r.glyphs.size(); ++i)
        {
            EXPECT_EQ (r.glyphs[i].character, expectedGlyphs[i].character);
            // The 0.02 px tolerance allows for rounding between the two layout paths.
            EXPECT_NEAR (r.glyphs[i].transform.getTranslationX(), expectedGlyphs[i].transform.getTranslationX(), 0.02f);
            EXPECT_NEAR (r.glyphs[i].transform.getTranslationY(), expectedGlyphs[i].transform.getTranslationY(), 0.02f);
            EXPECT_NEAR (r.glyphs[i].font.getHeight(), 0.0425f * m, 1e-4f);
        }
    }
}

TEST_F (LookAndFeelTest, RingPictureIgnoresTheSlidersValue)
{
    MarrowtideAudioProcessor processor;
    juce::SnapSlider ring (processor);
    // With range 0 to 1, values 0 and 1 map to proportions 0 and 1, the two ends of the arc.
    ring.setRange (0.0, 1.0);
    ring.snapTo = 12;
    RotaryDisplayTick lf;
    lf.setColour (juce::Slider::thumbColourId, juce::Colour (0xff203040));
    lf.setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::antiquewhite);

    auto renderAt = [&] (double value)
    {
        ring.setValue (value);
        juce::Image img (juce::Image::ARGB, 430, 430, true);
        juce::Graphics g (img);
        // The opaque fill means any change, even in antialiasing, shows up as a differing pixel.
        g.fillAll (juce::Colour (0xff8090a0));
        const auto proportion = (float) ring.valueToProportionOfLength (ring.getValue());
        lf.drawRotarySlider (g, 0, 0, 430, 430, proportion, startAngle, endAngle, ring);
        return img;
    };

    const auto low = renderAt (0.0);
    const auto high = renderAt (1.0);
    savePng (low, "ring_12.png");

    // Counts pixels that differ between the two extremes. Zero proves the slider value has no
    // effect on the drawn ring.
    int differing = 0;
    for (int y = 0; y < 430; ++y)
        for (int x = 0; x < 430; ++x)
            differing += low.getPixelAt (x, y) != high.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

TEST_F (LookAndFeelTest, RingWithoutARangeDrawsNothing)
{
    MarrowtideAudioProcessor processor;
    juce::SnapSlider ring (processor);
    juce::Slider plain;
    RotaryDisplayTick lf;

    // A zero or negative snapTo is expected to produce no ticks.
    for (double snapTo : { 0.0, -12.0 })
    {
        ring.snapTo = snapTo;
        EXPECT_TRUE (renderRing (lf, ring).ticks.empty());
    }

    // A plain framework slider, not a SnapSlider, also yields no ticks.
    EXPECT_TRUE (renderRing (lf, plain).ticks.empty());
}

//==============================================================================
// Buttons, combo boxes and menus

namespace
{
// Every typed case below runs once for each look-and-feel in ButtonLookAndFeels.
template <typename LF>
struct ButtonLookAndFeelTest : LookAndFeelTest {};

using ButtonLookAndFeels = ::testing::Types<MarrowtideLookAndFeel, MidiOptionsLookAndFeel>;

// The canvas matches the button's size. Only the recorded operations are returned, for inspection.
std::vector<RecordingRenderer::Op> drawBackground (juce::LookAndFeel& lf, juce::Button& button, juce::Colour colour,
                                                   bool highlighted, bool down)
{
    juce::Image img (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    RecordingRenderer rec (img);
    {
        juce::Graphics g (rec);
        lf.drawButtonBackground (g, button, colour, highlighted, down);
    }
    return rec.ops;
}
} // namespace

TYPED_TEST_SUITE (ButtonLookAndFeelTest, ButtonLookAndFeels);

TYPED_TEST (ButtonLookAndFeelTest, OnlyAPressedButtonDrawsARoundedFill)
{
    TypeParam lf;
    juce::TextButton button;
    button.setSize (74, 50);
    const juce::Colour transparent (0x00000000);

    struct Case { bool highlighted, down; };
    for (const auto c : { Case { false, false }, Case { true, false }, Case { false, true }, Case { true, true } })
    {
        SCOPED_TRACE (juce::String ((int) c.highlighted) + juce::String ((int) c.down));
        const auto ops = drawBackground (lf, button, transparent, c.highlighted, c.down);

        if (! c.down)
        {
            EXPECT_TRUE (ops.empty());
            continue;
        }

        ASSERT_EQ (ops.size(), 1u);
        juce::Path expected;
        // A 74 x 50 button gives a 73 x 49 rectangle inset by half a pixel on every side, with a
        // corner radius of 6.
        expected.addRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, 73.0f, 49.0f), 6.0f);
        EXPECT_TRUE (ops[0].path == expected);
        // Over a fully transparent colour the contrasting overlay is all that shows.
        EXPECT_EQ (ops[0].colour, juce::Colour (0x1affffff));
    }
}

TYPED_TEST (ButtonLookAndFeelTest, DisabledButtonsFillAtHalfTheirAlpha)
{
    TypeParam lf;
    juce::TextButton button;
    button.setSize (40, 40);
    const juce::Colour colour (0xff3060a0);

    const auto enabled = drawBackground (lf, button, colour, false, true);
    button.setEnabled (false);
    const auto disabled = drawBackground (lf, button, colour, false, true);

    ASSERT_EQ (enabled.size(), 1u);
    ASSERT_EQ (disabled.size(), 1u);
    // An opaque colour on an enabled button keeps its full alpha under the overlay.
    EXPECT_EQ (enabled[0].colour.getAlpha(), 255);
    // Half alpha under a 10 % contrasting overlay: 1 - 0.5 x 0.9 of full.
    EXPECT_NEAR (disabled[0].colour.getFloatAlpha(), 0.55f, 0.01f);
}

TYPED_TEST (ButtonLookAndFeelTest, PressedSizeButtonShowsAFaintOverlayAndNothingWhenUp)
{
    TypeParam lf;
    // Both button colours are fully transparent, so anything visible can only come from the
    // pressed overlay.
    lf.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    lf.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    juce::TextButton button;   // no name and no text, as the size button
    button.setLookAndFeel (&lf);
    // The size matches the button this case is modelled on.
    button.setBounds (0, 0, 39, 96);

    auto render = [&]
    {
        juce::Image img (juce::Image::ARGB, 39, 96, true);
        juce::Graphics g (img);
        button.paintEntireComponent (g, false);
        return img;
    };

    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver })
    {
        button.setState (state);
        // Neither the up state nor the hover state may leave a single non-transparent pixel.
        EXPECT_EQ (fractionOfPixels (render(), { 0, 0, 39, 96 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0.0f);
    }

    button.setState (juce::Button::buttonDown);
    const auto pressed = render();
    // The pixel at the centre of the 39 x 96 button holds exactly the overlay colour.
    EXPECT_EQ (pressed.getPixelAt (19, 48), juce::Colour (0x1affffff));
    EXPECT_EQ (pressed.getPixelAt (0, 0).getAlpha(), 0);   // rounded corner
    // The interior, inset 3 px on every side, is uniformly the overlay colour.
    EXPECT_EQ (fractionOfPixels (pressed, { 3, 3, 33, 90 }, [] (juce::Colour c) { return c == juce::Colour (0x1affffff); }), 1.0f);

    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ButtonAndComboBoxFontHeights)
{
    MarrowtideLookAndFeel buttonLf;
    MidiOptionsLookAndFeel midiLf;
    juce::TextButton button;

    struct ButtonCase { int height; float main, midi; };
    // The main look-and-feel uses 0.8 of the height, for example 50 to 40. The MIDI one uses 0.4,
    // for example 50 to 20. Both stop at 4, so a 4 px height gives 4 rather than 3.2 or 1.6.
    for (const auto c : { ButtonCase { 50, 40.0f, 20.0f }, ButtonCase { 48, 38.4f, 19.2f },
                          ButtonCase { 10, 8.0f, 4.0f }, ButtonCase { 4, 4.0f, 4.0f } })
    {
        SCOPED_TRACE (c.height);
        EXPECT_FLOAT_EQ (buttonLf.getTextButtonFont (button, c.height).getHeight(), c.main);
        EXPECT_FLOAT_EQ (midiLf.getTextButtonFont (button, c.height).getHeight(), c.midi);
        EXPECT_EQ (buttonLf.getTextButtonFont (button, c.height).getStyleFlags(), juce::Font::plain);
    }

    MyComboBox box;
    struct BoxCase { int height; float font; };
    // Combo-box fonts are 0.8 of the box height, with a floor of 16: 50 gives 40, but 19 gives 16
    // instead of 15.2. Both look-and-feels give the same result.
    for (const auto c : { BoxCase { 50, 40.0f }, BoxCase { 19, 16.0f }, BoxCase { 10, 16.0f } })
    {
        SCOPED_TRACE (c.height);
        box.setSize (74, c.height);
        EXPECT_FLOAT_EQ (buttonLf.getComboBoxFont (box).getHeight(), c.font);
        EXPECT_FLOAT_EQ (midiLf.getComboBoxFont (box).getHeight(), c.font);
    }
}

TEST_F (LookAndFeelTest, RangeBoxShowsOnlyItsTextOverTheWholeBox)
{
    MarrowtideLookAndFeel lf;
    MyComboBox box;
    // Item ids start at 1, so id 4 is "12".
    box.addItemList ({ "2", "4", "6", "12", "24", "48" }, 1);
    box.setJustificationType (juce::Justification::centred);
    box.setLookAndFeel (&lf);
    box.setBounds (0, 0, 74, 50);

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The label covers the whole box, leaving no room for an arrow.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 0, 74, 50));
    // 40 px is 0.8 of the box's 50 px height.
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 40.0f);

    auto render = [] (juce::Component& c)
    {
        juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (img);
        c.paintEntireComponent (g, false);
        return img;
    };
    auto opaque = [] (juce::Colour c) { return c.getAlpha() != 0; };

    // Nothing selected: no background, outline or arrow at all.
    EXPECT_EQ (fractionOfPixels (render (box), { 0, 0, 74, 50 }, opaque), 0.0f);

    box.setSelectedId (4, juce::dontSendNotification);
    const auto shown = render (box);
    savePng (shown, "range_box_12.png");
    // The text area must show some ink, while the top rows and the right-hand strip must stay
    // empty.
    EXPECT_GT (fractionOfPixels (shown, { 17, 5, 40, 40 }, opaque), 0.02f);     // the text "12"
    EXPECT_EQ (fractionOfPixels (shown, { 0, 0, 74, 4 }, opaque), 0.0f);        // no outline
    EXPECT_EQ (fractionOfPixels (shown, { 60, 0, 14, 50 }, opaque), 0.0f);      // no arrow

    // A framework combo box in the same place does paint its frame.
    juce::ComboBox plain;
    plain.setBounds (0, 0, 74, 50);
    // The contrast case shows that the empty strips above are due to this look-and-feel, not to
    // the test region.
    EXPECT_GT (fractionOfPixels (render (plain), { 0, 0, 74, 4 }, opaque), 0.5f);

    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, MenuItemsHighlightTickAndCentreTheirText)
{
    MarrowtideLookAndFeel lf;
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff364e65));
    const juce::Rectangle<int> area (0, 0, 200, 29);
    // The item is inset 1 px on every side.
    const juce::Rectangle<int> r (1, 1, 198, 27);   // area less 1 on every side
    const auto h = 18.0f;                           // 2/3 of r's height
    // The tick column is h, 18 px, wide and starts at r's left edge. The text fills the remaining
    // 180 px.
    const juce::Rectangle<int> column (1, 1, 18, 27);
    const juce::Rectangle<int> rest (19, 1, 180, 27);

    auto draw = [&] (bool active, bool highlighted, bool ticked, const juce::Colour* textColour = nullptr)
    {
        juce::Image img (juce::Image::ARGB, 200, 29, true);
        // The recorder is returned through a unique_ptr, so the renderer itself never has to be
        // copied or moved out of the lambda.
        auto rec = std::make_unique<RecordingRenderer> (img);
        {
            juce::Graphics g (*rec);
            // The arguments, in order: not a separator, active, highlighted, ticked, no submenu,
            // text "12", no shortcut, no icon, and an optional text colour.
            lf.drawPopupMenuItem (g, area, false, active, highlighted, ticked, false, "12", {}, nullptr, textColour);
        }
        return rec;
    };

    // The oracle for the text: drawn fitted and centred right of the tick column.
    juce::Image scratch (juce::Image::ARGB, 200, 29, true);
    RecordingRenderer oracle (scratch);
    {
        juce::Graphics g (oracle);
        g.setFont (lf.getPopupMenuFont().withHeight (h));
        g.drawFittedText ("12", rest, juce::Justification::centred, 1);
    }
    const auto expectedGlyphs = oracle.ofKind (RecordingRenderer::Kind::glyph);
    // "12" yields exactly two glyphs.
    ASSERT_EQ (expectedGlyphs.size(), 2u);

    auto expectTextCentred = [&] (const RecordingRenderer& rec)
    {
        const auto glyphs = rec.ofKind (RecordingRenderer::Kind::glyph);
        ASSERT_EQ (glyphs.size(), expectedGlyphs.size());
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            EXPECT_NEAR (glyphs[i].transform.getTranslationX(), expectedGlyphs[i].transform.getTranslationX(), 0.01f);
            EXPECT_NEAR (glyphs[i].transform.getTranslationY(), expectedGlyphs[i].transform.getTranslationY(), 0.01f);
            EXPECT_NEAR (glyphs[i].font.getHeight(), h, 1e-4f);
        }
    };

    {
        SCOPED_TRACE ("highlighted and active");
        const auto rec = draw (true, true, false);
        const auto rects = rec->ofKind (RecordingRenderer::Kind::rect);
        ASSERT_EQ (rects.size(), 1u);
        // The highlight fills r exactly, in the highlighted background colour.
        EXPECT_EQ (rects[0].path.getBounds(), r.toFloat());
        EXPECT_EQ (rects[0].colour, juce::Colour (0xff364e65));
        EXPECT_EQ (rec->ofKind (RecordingRenderer::Kind::glyph)[0].colour,
                   lf.findColour (juce::PopupMenu::highlightedTextColourId));
        EXPECT_TRUE (rec->ofKind (RecordingRenderer::Kind::path).empty());   // not ticked
        expectTextCentred (*rec);
    }
    {
        SCOPED_TRACE ("highlighted but inactive");
        const auto rec = draw (false, true, false);
        // An inactive item draws no highlight even when highlighted, and its text is drawn at half
        // the normal text colour's alpha.
        EXPECT_TRUE (rec->ofKind (RecordingRenderer::Kind::rect).empty());
        const auto text = lf.findColour (juce::PopupMenu::textColourId);
        EXPECT_EQ (rec->ofKind (RecordingRenderer::Kind::glyph)[0].colour, text.withMultipliedAlpha (0.5f));
    }
    {
        SCOPED_TRACE ("ticked, with its own text colour");
        const juce::Colour own (0xff11aa22);
        const auto rec = draw (true, false, true, &own);
        const auto paths = rec->ofKind (RecordingRenderer::Kind::path);
        ASSERT_EQ (paths.size(), 1u);
        EXPECT_EQ (paths[0].colour, own);
        const auto tick = paths[0].path.getBoundsTransformed (paths[0].transform);
        // Within the middle half of the tick column, centred.
        EXPECT_GE (tick.getX(), 1.0f + 18.0f / 4.0f - 0.01f);
        EXPECT_LE (tick.getRight(), 1.0f + 18.0f * 3.0f / 4.0f + 0.01f);
        // The column's centre is 1 + 18 / 2 = 10. The tick is centred on it horizontally and on
        // r's vertical centre, 14.5.
        EXPECT_NEAR (tick.getCentreX(), (float) column.getCentreX(), 0.01f);
        EXPECT_NEAR (tick.getCentreY(), 1.0f + 27.0f / 2.0f, 0.01f);
        // A supplied text colour is expected to colour both the tick and the text.
        EXPECT_EQ (rec->ofKind (RecordingRenderer::Kind::glyph)[0].colour, own);
        expectTextCentred (*rec);
    }
}
