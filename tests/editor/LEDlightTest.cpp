// The activity light: its opacity follows the meter, and every tick lowers
// the meter by 0.05 with no floor. Ticks are driven directly.

#include "LEDlight.h"
#include "PluginProcessor.h"
#include "RecordingRenderer.h"
#include <gtest/gtest.h>

namespace
{
struct LEDlightTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    MarrowtideAudioProcessor processor;
};
} // namespace

TEST_F (LEDlightTest, OpacityIsTheMeterClampedAndTheMeterFallsByAStepPerTick)
{
    LEDlight light (processor, &processor.inputLevel);
    EXPECT_TRUE (light.isTimerRunning());
    EXPECT_EQ (light.getTimerInterval(), 20);
    EXPECT_EQ (light.opacity, 0.0f);

    struct Case { float level, opacity; };
    for (const auto c : { Case { 1.5f, 1.0f }, Case { 1.0f, 1.0f }, Case { 0.3f, 0.3f },
                          Case { 0.0f, 0.0f }, Case { -2.0f, 0.0f } })
    {
        SCOPED_TRACE (c.level);
        processor.inputLevel.store (c.level);
        light.timerCallback();
        EXPECT_FLOAT_EQ (light.opacity, c.opacity);
        EXPECT_FLOAT_EQ (processor.inputLevel.load(), c.level - 0.05f);
    }
}

TEST_F (LEDlightTest, MidiLightFadesOverTwentyTicksAndTheMeterKeepsFalling)
{
    LEDlight light (processor, &processor.midiActivity);
    processor.midiActivity.store (1.0f);   // what a note-on writes
    processor.inputLevel.store (0.7f);     // the other meter is left alone

    float expected = 1.0f;
    for (int tick = 0; tick < 30; ++tick)
    {
        SCOPED_TRACE (tick);
        light.timerCallback();
        EXPECT_NEAR (light.opacity, juce::jlimit (0.0f, 1.0f, expected), 1e-5f);
        expected -= 0.05f;
        EXPECT_NEAR (processor.midiActivity.load(), expected, 1e-5f);
    }

    EXPECT_EQ (light.opacity, 0.0f);
    EXPECT_LT (processor.midiActivity.load(), -0.4f);
    EXPECT_EQ (processor.inputLevel.load(), 0.7f);
}

TEST_F (LEDlightTest, PaintsTheLightStretchedAtItsOpacity)
{
    LEDlight light (processor, &processor.inputLevel);
    ASSERT_TRUE (light.image.isValid());
    EXPECT_EQ (light.image.getWidth(), 16);
    EXPECT_EQ (light.image.getHeight(), 16);

    // A flat stand-in shows the opacity and the stretch exactly.
    light.image = juce::Image (juce::Image::ARGB, 16, 16, true);
    light.image.clear (light.image.getBounds(), juce::Colours::lime);
    light.setSize (32, 24);

    auto render = [&]
    {
        juce::Image img (juce::Image::ARGB, 32, 24, true);
        juce::Graphics g (img);
        light.paint (g);
        return img;
    };

    for (float level : { 1.0f, 0.5f, 0.0f })
    {
        SCOPED_TRACE (level);
        processor.inputLevel.store (level);
        light.timerCallback();
        const auto img = render();
        const auto alpha = juce::roundToInt (level * 255.0f);
        // The framework's resampling softens the outermost column; the rest is flat.
        EXPECT_EQ (fractionOfPixels (img, img.getBounds().reduced (1),
                                     [&] (juce::Colour c) { return std::abs (c.getAlpha() - alpha) <= 1; }), 1.0f);
    }
}
