/*
 * Sizes the two dry-delay rings and builds the voices for the current sample rate in prepare(),
 * then turns each frame into the sum of the voices' outputs. In single-note mode only voice 0
 * runs, pitched by slot 0's semitones at unit gain; in multi mode each active slot drives the
 * voice it names, weighted by its gain. Every ratio is the exponential of a semitone count times
 * semitoneExponent.
 */
#include "ShiftEngine.h"
#include "RateBands.h"
#include <cmath>

using RateBands::semitoneExponent;
using RateBands::ratioForExponent;

ShiftEngine::ShiftEngine (const NoteSlots& slotsToRead)
    : noteSlots (slotsToRead)
{
}

ShiftEngine::~ShiftEngine()
{
    for (auto& voice : voices)
        voice.reset();
    // The rings go with the members, channel 1 before channel 0.
}

void ShiftEngine::prepare()
{
    // Cleared first, so a frame arriving mid-rebuild returns at once instead of touching voices
    // being replaced.
    ready = false;

    // For example, 48000 Hz is not strictly above 48000, so it gets N = 2048 and a rate factor of
    // 48000 / 44100.
    const int n = RateBands::fftSizeForRate (sampleRate);
    const float rateFactor = RateBands::rateFactorForRate (sampleRate);

    dryDelay[0].setSize (n);
    dryDelay[1].setSize (n);
    fftSize = n;
    dryDelay[0].clear();
    dryDelay[1].clear();

    for (auto& voice : voices)
    {
        // Emptied before the new voice is built, so a failed allocation leaves
        // no slot holding a voice of the old geometry.
        voice.reset();
        voice = std::make_unique<VocoderVoice> (n, rateFactor, sampleRate);
    }

    ready = true;
}

void ShiftEngine::reset()
{
    for (auto& voice : voices)
        if (voice != nullptr)
            voice->reset();
}

void ShiftEngine::processFrame (const float* in, float* out, int numChannels) noexcept
{
    if (! ready)
        return;

    // Both channels are zeroed even when numChannels is 1, so the second output never keeps a
    // stale value.
    out[0] = 0.0f;
    out[1] = 0.0f;

    float voiceOut[2] = { 0.0f, 0.0f };
    if (singleNoteMode)
    {
        // With slot 0 at 5 semitones, pitch 2 and timbre 3, the pitch exponent is 7 steps and the
        // timbre exponent is 4 steps.
        const float x = (noteSlots[0].semitones + pitchSemitones) * semitoneExponent;
        const float pitchRatio = ratioForExponent (x);
        const float timbreRatio = timbreEnabled ? ratioForExponent (x - timbreSemitones * semitoneExponent) : 1.0f;

        auto& voice = *voices[0];
        voice.setRatios (pitchRatio, timbreRatio);
        voice.processFrame (in, voiceOut, numChannels);

        for (int ch = 0; ch < numChannels; ++ch)
            out[ch] += voiceOut[ch];

        return;
    }

    for (const auto& slot : noteSlots)
    {
        // With no slot active, the frame stays silent.
        if (! slot.active)
            continue;

        const float s = slot.semitones;
        const float x = (pitchSemitones + s) * semitoneExponent;
        const float pitchRatio = ratioForExponent (x);
        // The slot's own semitones cancel out here, so every slot shares the timbre exponent
        // pitchSemitones minus timbreSemitones.
        const float timbreRatio = timbreEnabled ? ratioForExponent (x - (s + timbreSemitones) * semitoneExponent) : 1.0f;

        auto& voice = *voices[slot.voiceIndex];
        voice.setRatios (pitchRatio, timbreRatio);

        // A waiting slot's gain is negative, and NaN must not reach the sum either.
        const float gain = slot.gain > 0.0f ? slot.gain : 0.0f;

        voice.processFrame (in, voiceOut, numChannels);

        for (int ch = 0; ch < numChannels; ++ch)
            out[ch] += gain * voiceOut[ch];
    }
}
