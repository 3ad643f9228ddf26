#include "PluginProcessor.h"

void MarrowtideAudioProcessor::reloadWheel (int w) noexcept
{
    auto& ids = wheelParameters[w];
    auto& wheel = wheels[w];

    wheel.value = (double) ids.wheelValue->load();
    wheel.setRange (rangeSemitonesFor ((double) ids.rangeValue->load()));
    wheel.jumpToTarget();
    wheel.setInertia ((double) ids.inertia.take());
    wheel.setGravity ((double) ids.gravity.take());
    wheel.setSmooth ((double) ids.smooth.take());

    // Taken as it stands, without the fade restart of a switch: a reload is
    // a prepare or a restored state, not a player changing the mode.
    if (w == 0)
        singleNoteMode = midiOptions.take() != 0.0f;
}

void MarrowtideAudioProcessor::updateWheelsFromParameters()
{
    for (int w = 0; w < 2; ++w)
    {
        reloadWheel (w);
        requestedRange[w] = (double) wheels[w].range;
    }
}

// The parameters that act on the sound only through the processor's own
// fields. Applied here, at the start of the block, whoever set them: a host's
// automation, a render and an editor's controls all sound the same.
void MarrowtideAudioProcessor::followParameters() noexcept
{
    for (int w = 0; w < 2; ++w)
    {
        auto& ids = wheelParameters[w];
        auto& wheel = wheels[w];

        if (ids.gravity.changed())
            wheel.setGravity ((double) ids.gravity.lastTaken());

        if (ids.inertia.changed())
            wheel.setInertia ((double) ids.inertia.lastTaken());

        if (ids.smooth.changed())
            wheel.setSmooth ((double) ids.smooth.lastTaken());
    }

    if (midiOptions.changed())
    {
        const bool single = midiOptions.lastTaken() != 0.0f;

        // Into single mode the output fades in afresh, so a note offset left
        // from multi mode does not jump in audibly.
        if (single && ! singleNoteMode)
            fadeGain = 0.0f;

        singleNoteMode = single;
    }

    // The main wheel's snapping steps, one per semitone of its range.
    pitchBendSnap = mainSnapValue->load() >= 0.5f
                        ? rangeSemitonesFor ((double) wheelParameters[0].rangeValue->load())
                        : 0.0;
}

void MarrowtideAudioProcessor::askWheelsFromParameters() noexcept
{
    for (int w = 0; w < 2; ++w)
    {
        requestedRange[w] = rangeSemitonesFor ((double) wheelParameters[w].rangeValue->load());
        wheelRequests[w].requestReload();
    }

    singleNoteMode = midiOptions.current() != 0.0f;
}

void MarrowtideAudioProcessor::requestWheelJump (int wheel, double value) noexcept
{
    if (wheel == 0 || wheel == 1)
        wheelRequests[wheel].requestJumpTo (value);
}

void MarrowtideAudioProcessor::applyRequests() noexcept
{
    for (int w = 0; w < 2; ++w)
        wheelRequests[w].apply (wheels[w], [this, w] { reloadWheel (w); });
}

void MarrowtideAudioProcessor::setNoteOffsetFromNormalised (float x)
{
    wheels[0].noteOffset = (double) (128.0f * x - 24.0f);
}
