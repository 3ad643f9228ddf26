#pragma once

#include "PluginProcessor.h"
#include "Signals.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

/** A processor with a message manager around it, and helpers that drive it
    the way a format layer does. */
class ProcessorFixture : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<MarrowtideAudioProcessor> processor = std::make_unique<MarrowtideAudioProcessor>();

    void prepare (double sampleRate, int channels = 2, int blockSize = 512)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    void setPlain (const char* id, float plain) { processor->setParameterValue (id, plain); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }

    /** Runs the whole signal through processBlock in blocks; returns the output.
        MIDI events are given as (sample index in the whole signal, message). */
    std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input,
                                         int blockSize = 512,
                                         std::vector<std::pair<int, juce::MidiMessage>> midi = {},
                                         bool bypassed = false)
    {
        const int channels = (int) input.size();
        const int length = (int) input[0].size();
        std::vector<std::vector<float>> output (input);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midiBuffer;

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            buffer.setSize (channels, n, false, false, true);

            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);

            midiBuffer.clear();
            for (const auto& [position, message] : midi)
                if (position >= start && position < start + n)
                    midiBuffer.addEvent (message, position - start);

            if (bypassed)
                processor->processBlockBypassed (buffer, midiBuffer);
            else
                processor->processBlock (buffer, midiBuffer);

            for (int c = 0; c < channels; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, output[(size_t) c].begin() + start);
        }

        return output;
    }

    /** A block without samples: the audio thread applies what other threads
        asked of the wheels and the fade at the start of every block. */
    static void emptyBlock (MarrowtideAudioProcessor& p)
    {
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer none;
        p.processBlock (empty, none);
    }

    void emptyBlock() { emptyBlock (*processor); }

    /** Runs `length` samples of silence, stereo. */
    void runSilence (int length, int channels = 2)
    {
        run (std::vector<std::vector<float>> ((size_t) channels, std::vector<float> ((size_t) length, 0.0f)));
    }
};
