/*
 * Tests WheelState on its own, sample by sample: the step response to a parameter jump for tuned
 * gravity and inertia settings, the pull, acceleration and glide coefficients at 44.1 kHz and how
 * they scale with rateScale, and how jumpToTarget, noteOffset and setRange move the wheel.
 * restingWheel builds a 12-semitone wheel at rest at the centre, setting value, range and jump
 * before the three controls. stepTo feeds one parameter value per sample through smoothValue and
 * then step, and records the peak and the first still sample after it.
 */
#include "WheelState.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
    /** A 12-semitone wheel at rest at the centre with the given controls. */
    WheelState restingWheel (double gravity, double inertia, double smooth, double rateScale = 1.0)
    {
        WheelState w;
        w.rateScale = rateScale;
        w.value = 0.5;
        // On a fresh wheel setRange leaves value at 0.5, as
        // SetRangeRescalesOnlyAWheelThatHasARange shows.
        w.setRange (12.0);
        // Puts the wheel on its 0.5 target with no velocity before any step.
        w.jumpToTarget();
        w.setGravity (gravity);
        w.setInertia (inertia);
        w.setSmooth (smooth);
        return w;
    }

    struct StepResponse
    {
        double peak = 0.0;
        int peakSample = 0;
        int restSample = -1;  // first sample after the peak at which the wheel stands still on its target
    };

    StepResponse stepTo (WheelState& w, double parameter, int maxSamples)
    {
        StepResponse r;
        for (int i = 1; i <= maxSamples; ++i)
        {
            // Smoothing runs before the step, so each step chases the value as moved this sample.
            w.smoothValue (parameter);
            w.step();

            if (w.position > r.peak)
            {
                r.peak = w.position;
                r.peakSample = i;
            }

            // Rest is counted only after the peak sample, so the overshoot has to swing back and
            // settle first.
            if (r.restSample < 0 && i > r.peakSample && w.velocity == 0.0 && w.position == w.target())
                r.restSample = i;
        }
        return r;
    }
}

TEST (WheelStateTest, StepResponseMatchesTheTunedFigures)
{
    struct Case
    {
        double gravity, inertia;
        double peak, peakSeconds, restSeconds;
        double peakTolerance, timeTolerance;
    };

    // Gravity 0.5 overshoots a 0.75 target to 0.835 and settles in about 1.96 s. Gravity 1 with no
    // inertia barely overshoots, to 0.75019, and rests by 0.096 s.
    const Case cases[] {
        { 0.5, 0.5, 0.835,   0.27,  1.96,  0.001,   0.01 },
        { 1.0, 0.0, 0.75019, 0.061, 0.096, 0.00001, 0.002 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gravity);
        auto w = restingWheel (c.gravity, c.inertia, 0.0);
        // Four seconds of samples, well past the slower case's rest time.
        const auto r = stepTo (w, 0.75, 44100 * 4);

        EXPECT_NEAR (r.peak, c.peak, c.peakTolerance);
        EXPECT_NEAR (r.peakSample / 44100.0, c.peakSeconds, c.timeTolerance);
        ASSERT_GT (r.restSample, 0);
        EXPECT_NEAR (r.restSample / 44100.0, c.restSeconds, c.timeTolerance);
        // Once at rest the puck follows the smoothed value exactly.
        EXPECT_EQ (w.velocity, 0.0);
        EXPECT_EQ (w.position, w.target());
    }
}

TEST (WheelStateTest, CoefficientsAt44k)
{
    struct Case { double control, pull, acceleration, glideStep; };
    const Case cases[] {
        { 0.0,  8e-6,         5e-10,  1.6e-3 },
        { 0.25, 1.190625e-5,  3e-9,   1.0705e-4 },
        { 0.5,  1.33e-4,      5.5e-9, 6.8988e-6 },
        { 0.75, 9.5722e-4,    8e-9,   1.1373e-6 },
        { 1.0,  4e-3,         1.05e-8, 8.1e-7 },
    };

    for (const auto& c : cases)
    {
        // All three controls take the same setting, so each row pins pull, acceleration and
        // glideStep together.
        auto w = restingWheel (c.control, c.control, c.control);
        EXPECT_NEAR (w.pull, c.pull, c.pull * 1e-4) << c.control;
        EXPECT_NEAR (w.acceleration, c.acceleration, c.acceleration * 1e-9) << c.control;
        EXPECT_NEAR (w.glideStep, c.glideStep, c.glideStep * 1e-4) << c.control;
    }
}

TEST (WheelStateTest, CoefficientsScaleWithTheSampleRate)
{
    // The scale goes through float: 44100 / 96000 is 0.459375, but the nearest float is
    // 0.4593749940395355.
    const double rateScale = (double) (float) (44100.0 / 96000.0);
    EXPECT_EQ (rateScale, 0.4593749940395355);

    const auto base = restingWheel (0.6, 0.3, 0.2);
    const auto at96k = restingWheel (0.6, 0.3, 0.2, rateScale);
    EXPECT_DOUBLE_EQ (at96k.pull, base.pull * rateScale);
    EXPECT_DOUBLE_EQ (at96k.acceleration, base.acceleration * rateScale);
    EXPECT_DOUBLE_EQ (at96k.glideStep, base.glideStep * rateScale);

    // Smoothing: one sample moves the value by rateScale x 0.005 of the distance.
    auto w = at96k;
    w.smoothValue (1.0);
    EXPECT_DOUBLE_EQ (w.value, 0.5 + 0.5 * rateScale * 0.005);
}

TEST (WheelStateTest, FullSmoothGlidesAQuarterOfTheTravelInAboutSevenSeconds)
{
    auto w = restingWheel (0.5, 0.5, 1.0);
    w.value = 0.75;  // the parameter already smoothed: only the glide limits the target
    int samples = 0;
    // Counts samples until the glide target reaches the value, capped at 20 seconds so the loop
    // ends even if it never does.
    while (w.glideTarget < 0.75 && samples < 44100 * 20)
    {
        w.step();
        ++samples;
    }
    EXPECT_NEAR (samples / 44100.0, 7.0, 0.1);
}

TEST (WheelStateTest, WheelBackAtTheCentreShiftsByFarLessThanTheDryThreshold)
{
    auto w = restingWheel (0.5, 0.5, 0.0);
    stepTo (w, 0.75, 44100);
    // One second out at 0.75, then four seconds back at 0.5 to settle.
    stepTo (w, 0.5, 44100 * 4);

    EXPECT_EQ (w.velocity, 0.0);
    // (position - 0.5) x range is the offset in semitones, so the limit is 1e-10 of a semitone.
    EXPECT_LT (std::abs ((w.position - 0.5) * w.range), 1e-10);
}

TEST (WheelStateTest, NoteOffsetBeyondTheRangeMovesTheTargetOutside)
{
    auto w = restingWheel (1.0, 1.0, 0.0);
    w.noteOffset = 24.0;  // note 84
    // target = 0.5 + 24 / 12 = 2.5, beyond the 0..1 span.
    EXPECT_DOUBLE_EQ (w.target(), 2.5);

    w.jumpToTarget();
    EXPECT_EQ (w.position, 2.5);
    EXPECT_DOUBLE_EQ ((w.position - 0.5) * w.range, 24.0);
}

TEST (WheelStateTest, JumpStopsASwingingWheelOnItsTarget)
{
    auto w = restingWheel (0.5, 0.5, 0.0);
    // 10000 samples is about 0.23 s, before the 0.27 s peak of this setting, so the wheel is still
    // moving.
    stepTo (w, 0.75, 10000);
    ASSERT_NE (w.velocity, 0.0);
    const double value = w.value;

    w.jumpToTarget();

    EXPECT_EQ (w.velocity, 0.0);
    EXPECT_EQ (w.position, value);
    EXPECT_EQ (w.glideTarget, value);
    EXPECT_EQ (w.value, value);
}

TEST (WheelStateTest, SetRangeRescalesOnlyAWheelThatHasARange)
{
    WheelState fresh;
    fresh.value = 0.7;
    // A wheel whose range was never set keeps its value unscaled, but invRange is still updated.
    fresh.setRange (24.0);
    EXPECT_EQ (fresh.value, 0.7);
    EXPECT_EQ (fresh.range, 24.0);
    EXPECT_EQ (fresh.invRange, 1.0 / 24.0);

    auto w = restingWheel (0.5, 0.5, 0.0);
    w.value = 0.625;
    w.setRange (24.0);
    // 0.625 at range 12 is +1.5 semitones; at range 24 that becomes 0.5 + 1.5 / 24 = 0.5625.
    EXPECT_DOUBLE_EQ (w.value, 0.5625);
    w.setRange (2.0);
    // +1.5 at range 2 would be 0.5 + 1.5 / 2 = 1.25, which clamps to 1.
    EXPECT_EQ (w.value, 1.0);
    auto low = restingWheel (0.5, 0.5, 0.0);
    low.value = 0.1;  // -4.8 semitones
    // -4.8 at range 2 would be 0.5 - 2.4 = -1.9.
    low.setRange (2.0);
    EXPECT_EQ (low.value, 0.0);  // below 0 clamps to 0
}
