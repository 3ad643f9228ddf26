#include "PluginProcessor.h"

void MarrowtideAudioProcessor::reloadWheel (int w) noexcept
{
    const auto& ids = wheelParameters[w];
    auto& wheel = wheels[w];

    wheel.value = (double) ids.wheelValue->load();
    wheel.setRange (rangeSemitonesFor ((double) ids.rangeValue->load()));
    wheel.jumpToTarget();
    wheel.setInertia ((double) ids.inertiaValue->load());
    wheel.setGravity ((double) ids.gravityValue->load());
    wheel.setSmooth ((double) ids.smoothValue->load());
}

void MarrowtideAudioProcessor::updateWheelsFromParameters()
{
    for (int w = 0; w < 2; ++w)
    {
        reloadWheel (w);
        requestedRange[w] = (double) wheels[w].range;

        if (w == 0)
            singleNoteMode = midiOptionsValue->load() != 0.0f;
    }
}

void MarrowtideAudioProcessor::askWheelsFromParameters() noexcept
{
    for (int w = 0; w < 2; ++w)
    {
        requestedRange[w] = rangeSemitonesFor ((double) wheelParameters[w].rangeValue->load());
        wheelRequests[w].requestReload();
    }

    singleNoteMode = midiOptionsValue->load() != 0.0f;
}

void MarrowtideAudioProcessor::requestWheelJump (int wheel, double value) noexcept
{
    if (wheel == 0 || wheel == 1)
        wheelRequests[wheel].requestJumpTo (value);
}

void MarrowtideAudioProcessor::requestFadeRestart() noexcept
{
    fadeRestartRequested.store (true, std::memory_order_release);
}

void MarrowtideAudioProcessor::applyRequests() noexcept
{
    for (int w = 0; w < 2; ++w)
        wheelRequests[w].apply (wheels[w], [this, w] { reloadWheel (w); });

    if (fadeRestartRequested.exchange (false, std::memory_order_acquire))
        fadeGain = 0.0f;
}

void MarrowtideAudioProcessor::setNoteOffsetFromNormalised (float x)
{
    wheels[0].noteOffset = (double) (128.0f * x - 24.0f);
}
