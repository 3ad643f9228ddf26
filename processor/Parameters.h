#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <memory>

/** The parameter IDs: the vocabulary of the processor, the editor, host
    automation and the saved state. */
namespace ParameterIDs
{
    inline constexpr const char* mainRange      = "mainRange";
    inline constexpr const char* timbRange      = "timbRange";
    inline constexpr const char* mainWheelPar   = "mainWheelPar";
    inline constexpr const char* mainGravityPar = "mainGravityPar";
    inline constexpr const char* mainInertiaPar = "mainInertiaPar";
    inline constexpr const char* mainSmoothPar  = "mainSmoothPar";
    inline constexpr const char* mainSnap       = "mainSnap";
    inline constexpr const char* timbWheelPar   = "timbWheelPar";
    inline constexpr const char* timbGravityPar = "timbGravityPar";
    inline constexpr const char* timbInertiaPar = "timbInertiaPar";
    inline constexpr const char* timbSmoothPar  = "timbSmoothPar";
    inline constexpr const char* timbSnap       = "timbSnap";
    inline constexpr const char* mixerPar       = "mixerPar";
    inline constexpr const char* toggleSize     = "toggleSize";
    inline constexpr const char* midiOptions    = "midiOptions";
}

/** One wheel's parameters (index 0 main, 1 timbre). */
struct WheelParameterIDs
{
    const char* wheel;
    const char* range;
    const char* gravity;
    const char* inertia;
    const char* smooth;
    const char* snap;
};

inline constexpr WheelParameterIDs wheelParameterIDs[2] {
    { ParameterIDs::mainWheelPar, ParameterIDs::mainRange, ParameterIDs::mainGravityPar,
      ParameterIDs::mainInertiaPar, ParameterIDs::mainSmoothPar, ParameterIDs::mainSnap },
    { ParameterIDs::timbWheelPar, ParameterIDs::timbRange, ParameterIDs::timbGravityPar,
      ParameterIDs::timbInertiaPar, ParameterIDs::timbSmoothPar, ParameterIDs::timbSnap },
};

/** Semitones a wheel's full travel spans, selected by a range parameter.
    Every entry is a small integer, exact in float too, so code that compares
    in single precision uses the same table converted. */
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
    { ParameterIDs::mainRange,      "Pitch Range",     true,  3.0f },
    { ParameterIDs::timbRange,      "Timbre Range",    true,  3.0f },
    { ParameterIDs::mainWheelPar,   "Pitch",           false, 0.5f },
    { ParameterIDs::mainGravityPar, "Pitch Gravity",   false, 0.5f },
    { ParameterIDs::mainInertiaPar, "Pitch Inertia",   false, 0.5f },
    { ParameterIDs::mainSmoothPar,  "Pitch Smooth",    false, 0.0f },
    { ParameterIDs::mainSnap,       "Pitch Snap",      false, 1.0f },
    { ParameterIDs::timbWheelPar,   "Timbre",          false, 0.5f },
    { ParameterIDs::timbGravityPar, "Timbre Gravity",  false, 0.5f },
    { ParameterIDs::timbInertiaPar, "Timbre Inertia",  false, 0.5f },
    { ParameterIDs::timbSmoothPar,  "Timbre Smooth",   false, 0.0f },
    { ParameterIDs::timbSnap,       "Timbre Snap",     false, 1.0f },
    { ParameterIDs::mixerPar,       "Mixer",           false, 1.0f },
    { ParameterIDs::toggleSize,     "Toggle Size",     false, 0.0f },
    { ParameterIDs::midiOptions,    "Toggle MIDI",     false, 1.0f },
} };

/** Builds one parameter: ID with version hint 1, default attributes. */
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const juce::String& id,
                                                          const juce::String& name,
                                                          juce::NormalisableRange<float> range,
                                                          float defaultValue);
