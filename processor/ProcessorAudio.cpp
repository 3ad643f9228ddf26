#include "PluginProcessor.h"
#include <algorithm>
#include <cmath>

void MarrowtideAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    applyRequests();
    followParameters();
    const auto block = readBlockParameters();
    followTimbreSwitch (block.timbreOn);
    handleMidi (midiMessages);

    // The channels the buffer really has, at most the two the engine and the
    // dry rings hold; channels past two are left as they are.
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    if (numChannels > 0 && numSamples > 0)
    {
        // Every sample is handled on its own, so a block longer than the host
        // announced in prepareToPlay needs no splitting here.
        const float* input0 = buffer.getReadPointer (0);
        const float* input1 = buffer.getReadPointer (numChannels >= 2 ? 1 : 0);
        auto& engineRef = *engine;
        const float rampStep = 20.0f / rampSampleRate;
        const float fadeStep = 5.0f / rampSampleRate;
        float levelSum = 0.0f;

        for (int k = 0; k < numSamples; ++k)
        {
            stepWheels (block);

            // A non-finite sample would stay in a voice's phase state for good and
            // would turn the delayed dry signal into NaN for N samples; it counts as silence.
            const float in[2] = { finiteOrZero (input0[k]), finiteOrZero (input1[k]) };

            const bool single = singleNoteMode;
            stepNoteSlots (single);

            const auto pitchShift = (float) ((wheels[0].position - 0.5) * wheels[0].range);
            const auto timbreShift = (float) ((wheels[1].position - 0.5) * wheels[1].range);
            float wet[2] = { 0.0f, 0.0f };
            runEngine (in, wet, numChannels, single, pitchShift, timbreShift);

            const float fade = stepFade (fadeStep);
            stepDryCrossfade (pitchShift, timbreShift, single, rampStep);

            // Mix: the delayed dry signal and the wet one, then the fade.
            const float dryShare = std::max (dryAmount, 1.0f - block.mix);
            const float wetShare = 1.0f - dryAmount;

            for (int c = 0; c < numChannels; ++c)
            {
                const float dry = engineRef.dryDelay[c].tick (in[c]);
                buffer.setSample (c, k, (wet[c] * block.mix * wetShare + dryShare * dry) * fade);
            }

            levelSum += std::abs (in[0]) + std::abs (in[1]);
        }

        raiseInputMeter (levelSum, numSamples * numChannels);
    }

    midiMessages.clear();
}

MarrowtideAudioProcessor::BlockParameters MarrowtideAudioProcessor::readBlockParameters() const noexcept
{
    return { mainWheelValue->load(), timbWheelValue->load(), mixerValue->load(), toggleSizeValue->load() != 0.0f };
}

void MarrowtideAudioProcessor::followTimbreSwitch (bool on) noexcept
{
    // Switched off: the timbre wheel stops where it is heading.
    if (timbreEnabled && ! on)
        wheels[1].jumpToTarget();

    timbreEnabled = on;
}

void MarrowtideAudioProcessor::handleMidi (const juce::MidiBuffer& midiMessages)
{
    // Every event takes effect before the block's first sample.
    for (const auto event : midiMessages)
        if (event.numBytes == 3)
            handleMidiMessage (juce::MidiMessage (event.data, 3, (double) event.samplePosition));
}

void MarrowtideAudioProcessor::stepWheels (const BlockParameters& block) noexcept
{
    wheels[0].smoothValue ((double) block.pitchTarget);
    wheels[1].smoothValue ((double) block.timbreTarget);
    wheels[0].step();
    wheels[1].step();
}

void MarrowtideAudioProcessor::stepNoteSlots (bool single) noexcept
{
    if (single)
        noteSlots.holdSingle();
    else
        noteSlots.advanceFades();
}

void MarrowtideAudioProcessor::runEngine (const float* in, float* wet, int numChannels, bool single,
                                          float pitchShift, float timbreShift) noexcept
{
    auto& engineRef = *engine;
    engineRef.pitchSemitones = pitchShift;
    engineRef.timbreSemitones = timbreShift;
    engineRef.singleNoteMode = single;
    engineRef.timbreEnabled = timbreEnabled;
    engineRef.processFrame (in, wet, numChannels);
}

float MarrowtideAudioProcessor::stepFade (float step) noexcept
{
    // Only this thread writes the fade: a restart is asked for, not written.
    float fade = fadeGain;
    if (fade < 1.0f)
    {
        fade = std::min (fade + step, 1.0f);
        fadeGain = fade;
    }
    return fade;
}

void MarrowtideAudioProcessor::stepDryCrossfade (float pitchShift, float timbreShift, bool single, float step) noexcept
{
    // Single mode with both wheels at rest in the centre hands over to the
    // delayed dry signal, so an unshifted input passes unchanged.
    if (std::abs (pitchShift) < 1e-10f && std::abs (timbreShift) < 1e-10f && single)
        dryAmount = std::min (dryAmount + step, 1.0f);
    else
        dryAmount = std::max (dryAmount - step, 0.0f);
}

void MarrowtideAudioProcessor::raiseInputMeter (float levelSum, int count) noexcept
{
    const float level = std::min (levelSum * 100.0f / (float) count, 1.0f);
    if (level > inputLevel.load())
        inputLevel.exchange (level);
}

void MarrowtideAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Moves asked for meanwhile still land, although the wheels stand still.
    applyRequests();

    auto& engineRef = *engine;
    const int numChannels = std::min (buffer.getNumChannels(), 2);

    for (int k = 0; k < buffer.getNumSamples(); ++k)
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, k, engineRef.dryDelay[c].tick (finiteOrZero (buffer.getSample (c, k))));
}
