// The follow dial: its readout of the simulated wheel, its format names, and
// the one-off banner's timing and fade. Ticks are driven by calling
// timerCallback() directly, so the timing is exact.

#include "FollowDial.h"
#include "PluginProcessor.h"
#include "RecordingRenderer.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Fixture holding the GUI initialiser that every dial needs. Its helpers make processors of a
// chosen wrapper type, paint a dial through a recording renderer, and advance the dial's timer by
// hand instead of through the message loop.
struct FollowDialTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;

    static std::unique_ptr<MarrowtideAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
    {
        // The wrapper type is static state that the next constructed processor takes up. It is put
        // back to Undefined at once so that processors made later, here or in other tests, are not
        // affected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto p = std::make_unique<MarrowtideAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }

    // Paints the dial into an image, returning the texts it drew and its ops.
    static std::unique_ptr<RecordingRenderer> paint (FollowDial& dial, juce::Image& img)
    {
        // The image belongs to the caller, so it still exists after the renderer that draws into
        // it is returned.
        img = juce::Image (juce::Image::ARGB, dial.getWidth(), dial.getHeight(), true);
        auto rec = std::make_unique<RecordingRenderer> (img);
        juce::Graphics g (*rec);
        dial.paint (g);
        return rec;
    }

    static void tick (FollowDial& dial, int times)
    {
        for (int i = 0; i < times; ++i)
            dial.timerCallback();
    }
};

// The glyphs drawn for a text: whitespace is not drawn.
juce::String withoutSpaces (const juce::String& s)
{
    // Recorded texts hold only drawn glyphs, so an expected banner must lose its spaces before it
    // is compared with them.
    return s.removeCharacters (" ");
}
} // namespace

TEST_F (FollowDialTest, WithoutAProcessorItPaintsNothingAndItsBannerWaits)
{
    FollowDial dial;
    dial.setSize (222, 222);
    // The timer runs from construction at 20 ms, with no processor set.
    EXPECT_TRUE (dial.isTimerRunning());
    EXPECT_EQ (dial.getTimerInterval(), 20);

    // Ten ticks leave the banner countdown at its start of 800 and the position at 0: without a
    // processor the dial has nothing to follow and no banner to count towards.
    tick (dial, 10);
    EXPECT_EQ (dial.bannerCountdown, 800);
    EXPECT_EQ (dial.wheelPosition, 0.0f);

    juce::Image img;
    EXPECT_TRUE (paint (dial, img)->ops.empty());
}

TEST_F (FollowDialTest, FormatNameFollowsTheWrapperType)
{
    using P = juce::AudioProcessor;
    struct Case { P::WrapperType type; const char* name; };
    const Case cases[] {
        { P::wrapperType_Undefined, "" }, { P::wrapperType_VST, "VST" }, { P::wrapperType_VST3, "VST3" },
        { P::wrapperType_AudioUnit, "AU" }, { P::wrapperType_AudioUnitv3, "" }, { P::wrapperType_AAX, "AAX" },
        { P::wrapperType_Standalone, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        auto processor = makeProcessor (c.type);
        FollowDial dial;
        dial.setProcessor (*processor, 0);
        EXPECT_EQ (dial.formatName, juce::String (c.name));
        EXPECT_EQ (dial.bitsText, "64");
        // The banner joins the format name, the bits text and the version, with two spaces before
        // "v.".
        EXPECT_EQ (dial.bannerText(), juce::String (c.name) + " 64 bit  v.5.21");

        dial.setProcessor (*processor, 0);   // a second call changes nothing
        EXPECT_EQ (dial.formatName, juce::String (c.name));
    }
}

TEST_F (FollowDialTest, ReadoutShowsTheWheelsShiftAndTheFaceTurnsWithIt)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);

    struct Case { int wheel; double range, position; const char* text; };
    const Case cases[] {
        { 0, 12.0, 0.5, "0.00" },
        { 0, 12.0, 0.75, "3.00" },
        { 1, 48.0, 1.0, "24.00" },
        { 0, 2.0, 0.0, "-1.00" },
        { 1, 24.0, 0.6, "2.40" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        FollowDial dial;
        dial.setSize (222, 222);
        dial.setProcessor (*processor, c.wheel);
        processor->wheels[c.wheel].range = c.range;
        processor->wheels[c.wheel].position = c.position;
        // The other wheel gets a different position, so a dial reading the wrong wheel index would
        // fail.
        processor->wheels[1 - c.wheel].position = 0.1;   // the other wheel must not show
        dial.timerCallback();
        EXPECT_FLOAT_EQ (dial.wheelPosition, (float) c.position);

        juce::Image img;
        const auto rec = paint (dial, img);
        // Semitones are range × (position − 0.5). For example, 12 × (0.75 − 0.5) = 3.00, 2 × (0 −
        // 0.5) = −1.00, and 24 × (0.6 − 0.5) = 2.40.
        EXPECT_FLOAT_EQ (dial.shownSemitones, (float) (c.range * (c.position - 0.5)));
        ASSERT_EQ (rec->texts().size(), 1);   // no banner yet
        EXPECT_EQ (rec->texts()[0], c.text);

        const auto glyphs = rec->ofKind (RecordingRenderer::Kind::glyph);
        EXPECT_EQ (glyphs[0].colour, juce::Colours::whitesmoke.withAlpha (0.4f));
        // The readout's font height is a sixth of the dial's size, 222 / 6 = 37.
        EXPECT_NEAR (glyphs[0].font.getHeight(), 222.0f / 6.0f, 1e-3f);

        // The face: drawn first, filling the dial, turned to the position's angle.
        const auto images = rec->ofKind (RecordingRenderer::Kind::image);
        ASSERT_EQ (images.size(), 1u);
        EXPECT_EQ (rec->ops[0].kind, RecordingRenderer::Kind::image);
        const auto& t = images[0].transform;
        const auto iw = (float) images[0].image.getWidth();
        const auto ih = (float) images[0].image.getHeight();
        // The expected angle moves linearly from the rotary start angle at position 0 to the end
        // angle at position 1.
        const auto angle = dial.rotary.startAngleRadians
                         + (dial.rotary.endAngleRadians - dial.rotary.startAngleRadians) * (float) c.position;
        // Mapping the face image's centre through the drawn transform must land on the dial's
        // centre, 111, 111.
        const auto centre = juce::Point<float> (iw / 2.0f, ih / 2.0f).transformedBy (t);
        EXPECT_NEAR (centre.x, 111.0f, 1e-3f);
        EXPECT_NEAR (centre.y, 111.0f, 1e-3f);
        // The rotation is read from the transform as atan2 (mat10, mat00) and compared modulo 2π,
        // so angles a whole turn apart still match.
        EXPECT_NEAR (std::remainder (std::atan2 (t.mat10, t.mat00) - angle, juce::MathConstants<float>::twoPi),
                     0.0f, 1e-4f);
    }
}

TEST_F (FollowDialTest, CentreFaceStandsInItsOwnOrientation)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    FollowDial dial;
    dial.setSize (223, 223);
    dial.setProcessor (*processor, 0);
    processor->wheels[0].range = 12.0;
    processor->wheels[0].position = 0.5;
    dial.timerCallback();

    juce::Image img;
    const auto images = paint (dial, img)->ofKind (RecordingRenderer::Kind::image);
    ASSERT_EQ (images.size(), 1u);
    const auto& t = images[0].transform;
    // 2 pi: a plain scale onto the dial.
    EXPECT_NEAR (t.mat00, 223.0f / (float) images[0].image.getWidth(), 1e-5f);
    EXPECT_NEAR (t.mat11, 223.0f / (float) images[0].image.getHeight(), 1e-5f);
    EXPECT_NEAR (t.mat01, 0.0f, 1e-5f);
    EXPECT_NEAR (t.mat10, 0.0f, 1e-5f);
    // With no translation, the face's top-left corner lands on the dial's origin.
    EXPECT_NEAR (t.mat02, 0.0f, 1e-3f);
    EXPECT_NEAR (t.mat12, 0.0f, 1e-3f);
}

TEST_F (FollowDialTest, BannerShowsOnceFromTick501To799AndFadesOut)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    FollowDial dial;
    dial.setSize (222, 222);
    dial.setProcessor (*processor, 0);
    processor->wheels[0].range = 12.0;
    processor->wheels[0].position = 0.5;

    auto bannerAfter = [&] (int totalTicks, float& opacity) -> juce::String
    {
        // Ticks already run are 800 − bannerCountdown, so only the difference is run and the
        // rising cases share one dial. Once the count stops at 0, the extra ticks change nothing.
        tick (dial, totalTicks - (800 - dial.bannerCountdown));
        juce::Image img;
        const auto rec = paint (dial, img);
        const auto texts = rec->texts();
        // Fewer than two texts means only the readout was drawn: no banner, so opacity is reported
        // as 0.
        if (texts.size() < 2)
        {
            opacity = 0.0f;
            return {};
        }
        const auto glyphs = rec->ofKind (RecordingRenderer::Kind::glyph);
        // The banner is drawn last, so its opacity is the alpha of the last glyph run.
        opacity = glyphs.back().colour.getFloatAlpha();
        EXPECT_EQ (glyphs.back().colour.withAlpha (1.0f), juce::Colours::whitesmoke);
        EXPECT_NEAR (glyphs.back().font.getHeight(), 0.0625f * 222.0f, 1e-3f);
        return texts[1];
    };

    // The expected opacity holds at 0.6 while the count is 30 or more, then is count × 0.02. At 20
    // ms a tick, 500 ticks are the 10 s before the banner appears.
    struct Case { int ticks; bool shown; float opacity; };
    const Case cases[] {
        { 1, false, 0.0f },
        { 500, false, 0.0f },     // count 300: not yet
        { 501, true, 0.6f },      // count 299: about 10 s after opening
        { 700, true, 0.6f },
        { 770, true, 0.6f },      // count 30
        { 785, true, 0.3f },      // count 15
        { 799, true, 0.02f },     // count 1: the last visible tick
        { 800, false, 0.0f },     // count 0
        { 1500, false, 0.0f },    // and never again
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ticks);
        float opacity = -1.0f;
        const auto text = bannerAfter (c.ticks, opacity);
        EXPECT_EQ (dial.bannerCountdown, juce::jmax (0, 800 - c.ticks));
        EXPECT_EQ (text.isNotEmpty(), c.shown);
        // Rendered colours keep alpha in 8 bits, so the painted opacity gets a 1/255 tolerance,
        // while bannerOpacity() is checked closely.
        EXPECT_NEAR (opacity, c.opacity, 1.0f / 255.0f);
        EXPECT_NEAR (dial.bannerOpacity(), c.opacity, 1e-6f);
        if (c.shown)
            EXPECT_EQ (text, withoutSpaces ("VST3 64 bit  v.5.21"));
    }
}

TEST_F (FollowDialTest, BannerStartsWithASpaceWhenTheFormatIsUnnamed)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    FollowDial dial;
    dial.setProcessor (*processor, 0);
    // A standalone processor has an empty format name, so the banner begins with the separating
    // space.
    EXPECT_EQ (dial.bannerText(), " 64 bit  v.5.21");
}

TEST_F (FollowDialTest, FontIsTheEmbeddedTypeface)
{
    FollowDial dial;
    EXPECT_FLOAT_EQ (dial.font.getHeight(), 14.0f);
    ASSERT_NE (dial.font.getTypefacePtr(), nullptr);
    EXPECT_NE (dial.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    // A positive width shows the typeface really lays out the digits.
    EXPECT_GT (dial.font.getStringWidthFloat ("0.00"), 0.0f);
}

TEST_F (FollowDialTest, RenderForALook)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    FollowDial dial;
    dial.setSize (223, 223);
    dial.setProcessor (*processor, 0);
    processor->wheels[0].range = 12.0;
    processor->wheels[0].position = 0.625;
    // 600 ticks leave the count at 200, so the saved image shows the banner at full opacity.
    tick (dial, 600);

    juce::Image img (juce::Image::ARGB, 223, 223, true);
    {
        juce::Graphics g (img);
        g.fillAll (juce::Colour (0xff182430));
        dial.paintEntireComponent (g, false);
    }
    savePng (img, "follow_dial.png");
    ASSERT_TRUE (dial.wheelImage.isValid());
    EXPECT_EQ (dial.wheelImage.getWidth(), 222);
    EXPECT_EQ (dial.wheelImage.getHeight(), 222);
    // The face covers the middle and leaves the corners alone.
    EXPECT_NE (img.getPixelAt (111, 40), juce::Colour (0xff182430));
    EXPECT_EQ (img.getPixelAt (1, 1), juce::Colour (0xff182430));
}
