#include "PluginProcessor.h"
#include <algorithm>
#include <cmath>

void MarrowtideAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    applyRequests();

    // The channels the buffer really has, at most the two the engine and the
    // dry rings hold; channels past two are left as they are.
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const float pitchTarget = mainWheelValue->load();
    const float timbreTarget = timbWheelValue->load();
    const float mix = mixerValue->load();
    const int numSamples = buffer.getNumSamples();

    const bool timbreOn = toggleSizeValue->load() != 0.0f;
    if (timbreEnabled && ! timbreOn)
        wheels[1].jumpToTarget();
    timbreEnabled = timbreOn;

    for (const auto event : midiMessages)
        if (event.numBytes == 3)
            handleMidiMessage (juce::MidiMessage (event.data, 3, (double) event.samplePosition));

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
            wheels[0].smoothValue ((double) pitchTarget);
            wheels[1].smoothValue ((double) timbreTarget);
            wheels[0].step();
            wheels[1].step();

            // A non-finite sample would stay in a voice's phase state for good and
            // would turn the delayed dry signal into NaN for N samples; it counts as silence.
            float in[2] = { finiteOrZero (input0[k]), finiteOrZero (input1[k]) };

            const bool single = singleNoteMode;
            if (single)
            {
                noteSlots[0].semitones = 0.0f;
            }
            else
            {
                for (auto& slot : noteSlots)
                {
                    if (! slot.active)
                        continue;

                    if (slot.gainStep < 0.0f)
                    {
                        slot.gain += slot.gainStep;
                        if (slot.gain < 0.0f)
                        {
                            slot.gain = 0.0f;
                            slot.gainStep = 0.0f;
                            slot.active = false;
                        }
                    }
                    else if (slot.gainStep > 0.0f)
                    {
                        slot.gain += slot.gainStep;
                        if (slot.gain >= 1.0f)
                        {
                            slot.gain = 1.0f;
                            slot.gainStep = 0.0f;
                        }
                    }
                }
            }

            const auto pitchShift = (float) ((wheels[0].position - 0.5) * wheels[0].range);
            const auto timbreShift = (float) ((wheels[1].position - 0.5) * wheels[1].range);
            engineRef.pitchSemitones = pitchShift;
            engineRef.timbreSemitones = timbreShift;

            float wet[2] = { 0.0f, 0.0f };
            engineRef.processFrame (in, wet, numChannels);

            // Only this thread writes the fade: a restart is asked for, not written.
            float fade = fadeGain;
            if (fade < 1.0f)
            {
                fade = std::min (fade + fadeStep, 1.0f);
                fadeGain = fade;
            }

            if (std::abs (pitchShift) < 1e-10f && std::abs (timbreShift) < 1e-10f && single)
                dryAmount = std::min (dryAmount + rampStep, 1.0f);
            else
                dryAmount = std::max (dryAmount - rampStep, 0.0f);

            const float dryShare = std::max (dryAmount, 1.0f - mix);
            const float wetShare = 1.0f - dryAmount;

            for (int c = 0; c < numChannels; ++c)
            {
                const float dry = engineRef.dryDelay[c].tick (in[c]);
                buffer.setSample (c, k, (wet[c] * mix * wetShare + dryShare * dry) * fade);
            }

            levelSum += std::abs (in[0]) + std::abs (in[1]);
        }

        const float level = std::min (levelSum * 100.0f / (float) (numSamples * numChannels), 1.0f);
        if (level > inputLevel.load())
            inputLevel.exchange (level);
    }

    midiMessages.clear();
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
