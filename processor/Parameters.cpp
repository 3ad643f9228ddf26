#include "Parameters.h"
#include "MetaParameter.h"

double rangeSemitonesFor (double plainValue) noexcept
{
    // Truncation toward zero first, so 0.9 and -0.9 both select the first entry.
    // A NaN plain value is not a valid index either; it selects the first entry too.
    const double truncated = plainValue == plainValue ? std::trunc (plainValue) : 0.0;
    const double clamped = juce::jlimit (0.0, (double) (rangeSemitones.size() - 1), truncated);
    return rangeSemitones[(size_t) clamped];
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const juce::String& id,
                                                          const juce::String& name,
                                                          juce::NormalisableRange<float> range,
                                                          float defaultValue)
{
    return std::make_unique<MetaParameter<juce::AudioParameterFloat>> (juce::ParameterID { id, 1 },
                                                                      name,
                                                                      range,
                                                                      defaultValue);
}
