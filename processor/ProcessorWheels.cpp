#include "PluginProcessor.h"

namespace
{
    struct WheelParameterIDs
    {
        const char* wheel;
        const char* range;
        const char* inertia;
        const char* gravity;
        const char* smooth;
    };

    constexpr WheelParameterIDs wheelParameterIDs[2] {
        { "mainWheelPar", "mainRange", "mainInertiaPar", "mainGravityPar", "mainSmoothPar" },
        { "timbWheelPar", "timbRange", "timbInertiaPar", "timbGravityPar", "timbSmoothPar" },
    };
}

void MarrowtideAudioProcessor::updateWheelsFromParameters()
{
    auto plain = [this] (const char* id) { return (double) parameters.getRawParameterValue (id)->load(); };

    for (int w = 0; w < 2; ++w)
    {
        const auto& ids = wheelParameterIDs[w];
        auto& wheel = wheels[w];

        wheel.value = plain (ids.wheel);
        wheel.setRange (rangeSemitonesFor (plain (ids.range)));
        wheel.jumpToTarget();
        wheel.setInertia (plain (ids.inertia));
        wheel.setGravity (plain (ids.gravity));
        wheel.setSmooth (plain (ids.smooth));

        if (w == 0)
            singleNoteMode = plain ("midiOptions") != 0.0;
    }
}

void MarrowtideAudioProcessor::setNoteOffsetFromNormalised (float x)
{
    wheels[0].noteOffset = (double) (128.0f * x - 24.0f);
}
