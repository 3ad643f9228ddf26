#include "ShiftEngine.h"
#include <cmath>

namespace
{
    // Not the float nearest ln 2 / 12: the ratios were tuned with this value,
    // which lies 12 units in the last place higher.
    constexpr float semitoneExponent = 0.05776231f;
}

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

int ShiftEngine::fftSizeForRate (float rate) noexcept
{
    if (rate > 96000.0f)
        return 8192;

    if (rate > 48000.0f)
        return 4096;

    return 2048;
}

float ShiftEngine::rateFactorForRate (float rate) noexcept
{
    if (rate > 96000.0f)
        return rate * 1.0416667e-5f;

    if (rate > 48000.0f)
        return rate * 1.5625e-5f;

    return rate * 2.2675737e-5f;
}

void ShiftEngine::prepare()
{
    ready = false;

    const int n = fftSizeForRate (sampleRate);
    const float rateFactor = rateFactorForRate (sampleRate);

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

    out[0] = 0.0f;
    out[1] = 0.0f;

    float voiceOut[2] = { 0.0f, 0.0f };
    if (singleNoteMode)
    {
        const float x = (noteSlots[0].semitones + pitchSemitones) * semitoneExponent;
        const float pitchRatio = ::expf (x);
        const float timbreRatio = timbreEnabled ? ::expf (x - timbreSemitones * semitoneExponent) : 1.0f;

        auto& voice = *voices[0];
        voice.setRatios (pitchRatio, timbreRatio);
        voice.processFrame (in, voiceOut, numChannels);

        for (int ch = 0; ch < numChannels; ++ch)
            out[ch] += voiceOut[ch];

        return;
    }

    for (const auto& slot : noteSlots)
    {
        if (! slot.active)
            continue;

        const float s = slot.semitones;
        const float x = (pitchSemitones + s) * semitoneExponent;
        const float pitchRatio = ::expf (x);
        const float timbreRatio = timbreEnabled ? ::expf (x - (s + timbreSemitones) * semitoneExponent) : 1.0f;

        auto& voice = *voices[slot.voiceIndex];
        voice.setRatios (pitchRatio, timbreRatio);

        // A waiting slot's gain is negative, and NaN must not reach the sum either.
        const float gain = slot.gain > 0.0f ? slot.gain : 0.0f;

        voice.processFrame (in, voiceOut, numChannels);

        for (int ch = 0; ch < numChannels; ++ch)
            out[ch] += gain * voiceOut[ch];
    }
}
