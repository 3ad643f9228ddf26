#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <memory>

/** Semitones a wheel's full travel spans, selected by a range parameter. */
inline constexpr std::array<double, 6> rangeSemitones { 2.0, 4.0, 6.0, 12.0, 24.0, 48.0 };

/** The rangeSemitones entry for a range parameter's plain value: truncated
    toward zero, then clamped to the table (2.7 selects 6, anything below 1 selects 2). */
double rangeSemitonesFor (double plainValue) noexcept;

/** The 15 parameters in creation order: their order is the host's parameter
    list and the order of the attributes in the saved state. */
struct ParameterInfo
{
    const char* id;
    const char* name;
    bool isRangeIndex;  // 0..5 rather than 0..1
    float defaultValue;
};

inline constexpr std::array<ParameterInfo, 15> parameterTable { {
    { "mainRange",      "Pitch Range",     true,  3.0f },
    { "timbRange",      "Timbre Range",    true,  3.0f },
    { "mainWheelPar",   "Pitch",           false, 0.5f },
    { "mainGravityPar", "Pitch Gravity",   false, 0.5f },
    { "mainInertiaPar", "Pitch Inertia",   false, 0.5f },
    { "mainSmoothPar",  "Pitch Smooth",    false, 0.0f },
    { "mainSnap",       "Pitch Snap",      false, 1.0f },
    { "timbWheelPar",   "Timbre",          false, 0.5f },
    { "timbGravityPar", "Timbre Gravity",  false, 0.5f },
    { "timbInertiaPar", "Timbre Inertia",  false, 0.5f },
    { "timbSmoothPar",  "Timbre Smooth",   false, 0.0f },
    { "timbSnap",       "Timbre Snap",     false, 1.0f },
    { "mixerPar",       "Mixer",           false, 1.0f },
    { "toggleSize",     "Toggle Size",     false, 0.0f },
    { "midiOptions",    "Toggle MIDI",     false, 1.0f },
} };

/** Builds one parameter: ID with version hint 1, default attributes. */
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const juce::String& id,
                                                          const juce::String& name,
                                                          juce::NormalisableRange<float> range,
                                                          float defaultValue);
