/*
 * Thin wrappers over JUCE's VST3 hosting: they find a bundle's module, scan it, create an
 * instance, find parameters by name, push a silent block, and run the message loop so the
 * plug-in's messages reach the host.
 */
#include "Vst3Hosting.h"

namespace hosting
{
    juce::File moduleFile (const juce::File& bundle)
    {
       #if JUCE_WINDOWS
        // On Windows the module keeps the bundle's full name, extension included. On Linux it is
        // the name without the extension, plus .so.
        return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
       #else
        return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux")
                     .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
       #endif
    }

    juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
       #if JUCE_WINDOWS
        // Only Windows scans the module file; elsewhere the bundle folder itself is scanned.
        const auto file = moduleFile (bundle);
       #else
        const auto& file = bundle;
       #endif
        format.findAllTypesForFile (types, file.getFullPathName());
        return types;
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description,
                                                           double sampleRate,
                                                           int blockSize,
                                                           juce::String& error)
    {
        juce::VST3PluginFormat format;
        return format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    }

    juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& instance,
                                              const juce::String& name,
                                              int expectedIndex)
    {
        auto& params = instance.getParameters();

        // An out-of-range index, including the default -1, gives nullptr and falls through to the
        // search. Names are compared at up to 100 characters, and the first match wins.
        if (auto* expected = params[expectedIndex]; expected != nullptr && expected->getName (100) == name)
            return expected;

        for (auto* p : params)
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    void runSilentBlock (juce::AudioPluginInstance& instance, int numChannels, int blockSize)
    {
        juce::AudioBuffer<float> silence (numChannels, blockSize);
        // The constructor does not initialise the samples, so the block is cleared to make it
        // truly silent.
        silence.clear();
        juce::MidiBuffer noMidi;
        instance.processBlock (silence, noMidi);
    }

    void prepareAfresh (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
    {
        // Pumping before and after lets messages from earlier changes, and then from
        // prepareToPlay, reach the host.
        pump (20);
        instance.releaseResources();
        instance.prepareToPlay (sampleRate, blockSize);
        pump (20);
    }

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        // The condition is tested before any pumping, so one that already holds returns true at
        // once, even with a zero timeout. Otherwise it is tested again after every 10 ms pump.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pump (10);
        }
        return true;
    }
}
