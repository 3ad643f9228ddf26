#include "HostedPlugin.h"

#include <cmath>

namespace hosted
{
    juce::File bundle()
    {
        return juce::File (juce::String (MARROWTIDE_VST3_BUNDLE));
    }

    std::unique_ptr<juce::PluginDescription> describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());

        if (types.size() != 1)
            return nullptr;
        return std::make_unique<juce::PluginDescription> (*types[0]);
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
    {
        auto description = describe();
        if (description == nullptr)
            return nullptr;

        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
        if (instance != nullptr)
            instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    void set (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue)
    {
        auto* p = parameter (instance, name);
        jassert (p != nullptr);
        if (p != nullptr)
            p->setValue (normalisedValue);
    }

    bool haveDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pump (10);
        }
        return true;
    }

    void settle (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
    {
        juce::AudioBuffer<float> silence (instance.getTotalNumInputChannels(), blockSize);
        silence.clear();
        juce::MidiBuffer none;
        instance.processBlock (silence, none);
        pump (20);
        instance.releaseResources();
        instance.prepareToPlay (sampleRate, blockSize);
        pump (20);
    }

    juce::AudioBuffer<float> run (juce::AudioPluginInstance& instance,
                                  const juce::AudioBuffer<float>& input,
                                  const juce::MidiBuffer& midi,
                                  int blockSize)
    {
        const int numChannels = input.getNumChannels();
        const int total = input.getNumSamples();
        juce::AudioBuffer<float> output (numChannels, total);
        juce::AudioBuffer<float> block (numChannels, blockSize);

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            block.setSize (numChannels, n, false, false, true);
            for (int c = 0; c < numChannels; ++c)
                block.copyFrom (c, 0, input, c, start, n);

            juce::MidiBuffer blockMidi;
            blockMidi.addEvents (midi, start, n, -start);
            instance.processBlock (block, blockMidi);

            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, start, block, c, 0, n);
        }
        return output;
    }

    juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);

        juce::MemoryBlock component;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* element = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (element->getAllSubText());
        return component;
    }

    juce::MemoryBlock hostStateWithComponent (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        jassert (xml != nullptr);

        if (auto* element = xml->getChildByName ("IComponent"))
        {
            element->deleteAllTextElements();
            element->addTextElement (component.toBase64Encoding());
        }
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }
}

namespace hosted
{
    juce::AudioBuffer<float> buffer (const std::vector<float>& signal, int numChannels)
    {
        juce::AudioBuffer<float> result (numChannels, (int) signal.size());
        for (int c = 0; c < numChannels; ++c)
            result.copyFrom (c, 0, signal.data(), (int) signal.size());
        return result;
    }

    signals::Samples channel (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return { buffer.getReadPointer (channel), buffer.getNumSamples() };
    }
}

namespace signals
{
    double toneShiftFactor (double semitones, int n)
    {
        // The engine's ratio, in single precision with its own ln 2 / 12.
        const float ratio = std::exp ((float) semitones * 0.05776231f);
        const int eighth = n / 8;

        if (ratio >= 1.0f)
        {
            const float inverse = 1.0f / ratio;
            int synthesisLength = (int) ((float) n * inverse);
            if (synthesisLength < 251)
                synthesisLength = 250;
            return eighth / (double) (int) ((float) synthesisLength * 0.125f);
        }

        int analysisLength = (int) (ratio * (float) n);
        if (analysisLength < 251)
            analysisLength = 250;
        return (int) ((float) analysisLength * 0.125f) / (double) eighth;
    }
}
