#pragma once

#include "RenderOptions.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

/** Loads Marrowtide.vst3 through JUCE's VST3 hosting, as a DAW's plug-in scan
    and instantiation would. On failure returns nothing and says why in error. */
std::unique_ptr<juce::AudioPluginInstance> loadMarrowtide (const juce::File& bundle,
                                                          double sampleRate,
                                                          int blockSize,
                                                          juce::String& error);

/** The hosted parameter for an entry of the plug-in's parameter table, found
    by its name (the VST3 layer does not show the string IDs to a host). */
juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance, int tableIndex);

/** Prepares the instance for an offline render of numChannels (1 or 2)
    channels with the given parameters in force from the first sample and the
    wheels at rest on their targets. The parameters reach the plug-in in short
    silent blocks (range choices first, so that a range change does not rescale
    a wheel position given with it), then the instance is prepared afresh,
    which sets the wheels on their targets and empties the signal path.
    Returns false when the plug-in refuses the channel layout. */
bool prepareWithParameters (juce::AudioPluginInstance& instance,
                            const std::vector<ParameterSetting>& settings,
                            double sampleRate,
                            int blockSize,
                            int numChannels);
