#include "WheelState.h"
#include "PortableMath.h"
#include <algorithm>
#include <cmath>

void WheelState::step() noexcept
{
    // Fields are read once and written back once: the arithmetic is the same as
    // on plain doubles, and a concurrent write from another thread lands either
    // before or after this sample, never half-way through a field.
    const double target = value + noteOffset * invRange;
    double glide = glideTarget;
    double pos = position;
    double vel = velocity;

    if (glide > target)
    {
        glide -= glideStep;
        if (glide < target)
            glide = target;
    }
    else if (glide < target)
    {
        glide += glideStep;
        if (glide > target)
            glide = target;
    }

    if (glide < pos)
    {
        vel -= acceleration;
        pos += vel;
    }
    else if (glide > pos)
    {
        vel += acceleration;
        pos += vel;
    }

    pos += (glide - pos) * pull;

    if (std::abs (target - pos) < 3e-5 && std::abs (vel) < 1e-6)
    {
        vel = 0.0;
        glide = target;
        pos = target;
    }

    glideTarget = glide;
    velocity = vel;
    position = pos;
}

void WheelState::smoothValue (double p) noexcept
{
    const double v = value;
    value = (p - v) * (rateScale * 0.005) + v;
}

void WheelState::jumpToTarget() noexcept
{
    velocity = 0.0;
    const double target = value + noteOffset * invRange;
    glideTarget = target;
    position = target;
}

void WheelState::setRange (double newRange) noexcept
{
    const double oldRange = range;

    if (oldRange > 0.0)
        value = std::clamp ((value - 0.5) * oldRange / newRange + 0.5, 0.0, 1.0);

    range = newRange;
    invRange = 1.0 / newRange;
}

void WheelState::setGravity (double g) noexcept
{
    pull = std::min (rateScale * 0.004 * std::min (PortableMath::power (g, 5) + 0.002, 1.0), 1.0);
}

void WheelState::setInertia (double i) noexcept
{
    acceleration = (i * 1e-8 + 5e-10) * rateScale;
}

void WheelState::setSmooth (double s) noexcept
{
    // 0.30000000000000004 is one unit in the last place above 0.3, kept so the
    // glide rates stay bit-identical to the tuned values.
    const double h = PortableMath::power (1.0 - s, 3) * 1.7 + 0.30000000000000004;
    glideStep = rateScale * 1e-4 * PortableMath::power (h, 4);
}
