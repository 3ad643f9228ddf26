/*
 * Drives the built bundle the way the host tests need it: scan, instantiate and prepare, set
 * parameters, and run audio and MIDI in blocks. It also moves the VST3 component bytes in and out
 * of the host-side XML state. create rests on describe, which accepts a scan only when it yields
 * exactly one plug-in type. toneShiftFactor predicts the engine's tone shift, so measured pitches
 * can be compared with it.
 */
#include "HostedPlugin.h"

#include <cmath>

namespace hosted
{
    juce::File bundle()
    {
        return juce::File (juce::String (MARROWTIDE_VST3_BUNDLE));
    }

    juce::File moduleFile()
    {
        return hosting::moduleFile (bundle());
    }

    std::unique_ptr<juce::PluginDescription> describe()
    {
        auto types = hosting::scan (bundle());
        // No type and several types both count as a failed scan.
        if (types.size() != 1)
            return nullptr;
        return std::make_unique<juce::PluginDescription> (*types[0]);
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
    {
        auto description = describe();
        if (description == nullptr)
            return nullptr;

        juce::String error;
        auto instance = hosting::instantiate (*description, sampleRate, blockSize, error);
        // A failed instantiation returns nullptr and its error text is dropped.
        if (instance != nullptr)
            instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    void set (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue)
    {
        auto* p = parameter (instance, name);
        // An unknown name stops debug builds here; other builds do nothing.
        jassert (p != nullptr);
        if (p != nullptr)
            p->setValue (normalisedValue);
    }

    bool haveDisplay()
    {
       #if JUCE_WINDOWS
        return true;
       #else
        // Elsewhere a set DISPLAY variable counts as a display, without checking that a server
        // answers.
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
       #endif
    }

    void settle (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
    {
        // The silent block must come first: it hands over the pending parameter changes, and only
        // then does preparing afresh rest the wheels on their targets.
        hosting::runSilentBlock (instance, instance.getTotalNumInputChannels(), blockSize);
        hosting::prepareAfresh (instance, sampleRate, blockSize);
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
            // The last block may be shorter: 1000 samples at 512 run as 512 and then 488, and the
            // buffer shrinks without reallocating.
            block.setSize (numChannels, n, false, false, true);
            for (int c = 0; c < numChannels; ++c)
                block.copyFrom (c, 0, input, c, start, n);

            juce::MidiBuffer blockMidi;
            // Events in [start, start + n) are copied with positions made block-relative: an event
            // at 700 lands at 188 in the second 512-sample block.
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
        // A step that finds nothing, whether the XML, the IComponent element or valid base64,
        // leaves the returned block empty.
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

        // Without an IComponent element the host state comes back unchanged apart from being
        // re-encoded.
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
            // Frames shorter than 251 samples are clamped to 250, which at n = 2048 happens only
            // for ratios above about 8.16.
            if (synthesisLength < 251)
                synthesisLength = 250;
            // For +5 semitones at n = 2048: 2048 / 1.33484 gives 1534, an eighth of it truncates
            // to 191, and 256 / 191 results.
            return eighth / (double) (int) ((float) synthesisLength * 0.125f);
        }

        // Downward shifts mirror this: at -5 semitones the analysis frame is 1534, giving 191 /
        // 256.
        int analysisLength = (int) (ratio * (float) n);
        if (analysisLength < 251)
            analysisLength = 250;
        return (int) ((float) analysisLength * 0.125f) / (double) eighth;
    }
}
