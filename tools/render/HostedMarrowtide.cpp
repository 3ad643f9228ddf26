/*
 * Wraps the VST3 hosting helpers for this plug-in. loadMarrowtide scans a bundle and instantiates
 * the first type named Marrowtide. findHostedParameter maps a parameter-table index to the hosted
 * parameter. prepareWithParameters sets a matching bus layout and prepares the instance. It then
 * pushes the settings in two passes, each followed by a silent block, and finally prepares the
 * instance afresh.
 */
#include "HostedMarrowtide.h"

#include "Parameters.h"
#include "Vst3Hosting.h"

std::unique_ptr<juce::AudioPluginInstance> loadMarrowtide (const juce::File& bundle,
                                                          double sampleRate,
                                                          int blockSize,
                                                          juce::String& error)
{
    if (! bundle.isDirectory())
    {
        error = "no Marrowtide.vst3 bundle at " + bundle.getFullPathName()
                + " (build it with scripts/build.sh, or give one with --plugin)";
        return nullptr;
    }

    // Only the first type named Marrowtide is tried. A failed instantiation returns at once with
    // its reason; later types are not tried.
    for (auto* type : hosting::scan (bundle))
    {
        if (type->name != "Marrowtide")
            continue;

        juce::String creationError;
        auto instance = hosting::instantiate (*type, sampleRate, blockSize, creationError);
        if (instance == nullptr)
            error = "could not create Marrowtide from " + bundle.getFullPathName() + ": " + creationError;
        return instance;
    }

    error = "no Marrowtide plug-in could be loaded from " + bundle.getFullPathName();
    return nullptr;
}

juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance, int tableIndex)
{
    // The hosting lookup receives both the table entry's name and its index.
    return hosting::parameter (instance, parameterTable[(size_t) tableIndex].name, tableIndex);
}

namespace
{
    // Applies only the settings whose isRangeChoice matches this pass. It reports whether any
    // setting was applied, so the caller can skip the silent block when a pass set nothing.
    bool setAll (juce::AudioPluginInstance& instance, const std::vector<ParameterSetting>& settings, bool rangeChoices)
    {
        bool any = false;
        for (auto& s : settings)
        {
            if (s.isRangeChoice != rangeChoices)
                continue;
            if (auto* p = findHostedParameter (instance, s.index))
            {
                p->setValue (s.normalisedValue);
                any = true;
            }
        }
        return any;
    }
}

bool prepareWithParameters (juce::AudioPluginInstance& instance,
                            const std::vector<ParameterSetting>& settings,
                            double sampleRate,
                            int blockSize,
                            int numChannels)
{
    // Any channel count other than 1 asks for stereo. The input and output buses always match.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! instance.setBusesLayout (layout))
        return false;

    instance.setNonRealtime (true);
    instance.prepareToPlay (sampleRate, blockSize);

    // Range choices are set and processed in their own silent block before any wheel position is
    // set. Each wheel value is therefore taken under the new range.
    if (setAll (instance, settings, true))
        hosting::runSilentBlock (instance, numChannels, blockSize);
    if (setAll (instance, settings, false))
        hosting::runSilentBlock (instance, numChannels, blockSize);
    // Prepares again after the silent blocks, so nothing those blocks left in the signal path
    // carries into the render.
    hosting::prepareAfresh (instance, sampleRate, blockSize);
    return true;
}
