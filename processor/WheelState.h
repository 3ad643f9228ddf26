#pragma once

#include "Relaxed.h"

/** One wheel's physics: the wheel parameter smoothed into `value`, an
    intermediate `glideTarget` limited by the Smooth control, and the puck
    `position` driven by Inertia (acceleration) and Gravity (pull).
    All double precision.

    Threads: the audio thread smooths, steps and moves the wheel, and sets
    the coefficients (`pull`, `acceleration`, `glideStep`) from their
    parameters at the start of a block; moves that other threads want (a
    jump, a new range, a reload) reach it as requests (see WheelRequest).
    The editor reads `position` and `range` while the audio thread runs, so
    every field is a relaxed atomic.
*/
struct WheelState
{
    Relaxed<double> value { -99999.0 };
    Relaxed<double> glideStep { 0.001 };
    Relaxed<double> acceleration { 0.0 };
    Relaxed<double> pull { 0.0 };
    Relaxed<double> velocity { 0.0 };
    Relaxed<double> position { 0.0 };
    Relaxed<double> glideTarget { 0.0 };
    Relaxed<double> noteOffset { 0.0 };
    Relaxed<double> range { -1.0 };
    Relaxed<double> invRange { -1.0 };
    Relaxed<double> rateScale { 0.0 };

    /** Advances the wheel by one sample. */
    void step() noexcept;

    /** One sample of the one-pole smoothing of `value` toward the parameter p. */
    void smoothValue (double p) noexcept;

    /** Puts the puck at rest on the target, leaving `value` as it is. */
    void jumpToTarget() noexcept;

    /** Changes the range, keeping the smoothed value's shift in semitones where it can. */
    void setRange (double newRange) noexcept;

    void setGravity (double g) noexcept;
    void setInertia (double i) noexcept;
    void setSmooth (double s) noexcept;

    /** value + noteOffset / range: where the puck is heading. */
    double target() const noexcept { return value + noteOffset * invRange; }
};
