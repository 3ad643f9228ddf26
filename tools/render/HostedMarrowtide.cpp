#include "HostedMarrowtide.h"

#include "Parameters.h"

#ifndef MARROWTIDE_BUILT_BUNDLE
 #define MARROWTIDE_BUILT_BUNDLE ""
#endif

juce::File chooseMarrowtideBundle (const juce::File& given)
{
    if (given != juce::File())
        return given;

    const juce::File built (juce::String (MARROWTIDE_BUILT_BUNDLE));
    if (built.isDirectory())
        return built;

   #if JUCE_WINDOWS
    // Where Windows hosts look for VST3 bundles.
    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
               .getChildFile ("Common Files\\VST3\\Marrowtide.vst3");
   #else
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
               .getChildFile (".vst3")
               .getChildFile ("Marrowtide.vst3");
   #endif
}

namespace
{
    /** What JUCE's VST3 hosting is given to scan: the bundle, except on Windows,
        where it opens only the module file inside it. */
    juce::File fileToScan (const juce::File& bundle)
    {
       #if JUCE_WINDOWS
        return bundle.getChildFile ("Contents\\x86_64-win").getChildFile (bundle.getFileName());
       #else
        return bundle;
       #endif
    }
}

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

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, fileToScan (bundle).getFullPathName());

    for (auto* type : types)
    {
        if (type->name != "Marrowtide")
            continue;

        juce::String creationError;
        auto instance = format.createInstanceFromDescription (*type, sampleRate, blockSize, creationError);
        if (instance == nullptr)
            error = "could not create Marrowtide from " + bundle.getFullPathName() + ": " + creationError;
        return instance;
    }

    error = "no Marrowtide plug-in could be loaded from " + bundle.getFullPathName();
    return nullptr;
}

juce::AudioProcessorParameter* findHostedParameter (juce::AudioPluginInstance& instance, int tableIndex)
{
    const juce::String name (parameterTable[(size_t) tableIndex].name);
    auto& params = instance.getParameters();

    if (auto* expected = params[tableIndex]; expected != nullptr && expected->getName (64) == name)
        return expected;

    for (auto* p : params)
        if (p->getName (64) == name)
            return p;

    return nullptr;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

namespace
{
    void runSilentBlock (juce::AudioPluginInstance& instance, int numChannels, int blockSize)
    {
        juce::AudioBuffer<float> silence (numChannels, blockSize);
        silence.clear();
        juce::MidiBuffer noMidi;
        instance.processBlock (silence, noMidi);
    }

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
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! instance.setBusesLayout (layout))
        return false;

    instance.setNonRealtime (true);
    instance.prepareToPlay (sampleRate, blockSize);

    if (setAll (instance, settings, true))
        runSilentBlock (instance, numChannels, blockSize);
    if (setAll (instance, settings, false))
        runSilentBlock (instance, numChannels, blockSize);
    pumpMessages (20);

    instance.releaseResources();
    instance.prepareToPlay (sampleRate, blockSize);
    pumpMessages (20);
    return true;
}
