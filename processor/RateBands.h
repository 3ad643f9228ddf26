#pragma once

#include "PortableMath.h"

/** The engine's transform length N (also the plug-in's latency) and the
    voices' rate factor, by band of sample rate, and the factor that turns
    semitones into the exponent of a frequency ratio. */
namespace RateBands
{
    /** Not the float nearest ln 2 / 12: the ratios were tuned with this value,
        which lies 12 units in the last place higher. A ratio of s semitones is
        ratioForExponent (s * semitoneExponent), the exponent in single precision. */
    inline constexpr float semitoneExponent = 0.05776231f;

    /** e^x rounded once to float, the same bits on every platform (the C
        libraries' expf differ in the last place, which would move the hops). */
    inline float ratioForExponent (float x) noexcept
    {
        return (float) PortableMath::exponential (x);
    }

    /** Bands from the top down; a rate belongs to the first band it lies
        strictly above (so 48000 and 96000 belong to the band below them, and
        anything else, NaN included, to the lowest). The rate factor is the
        rate times the single-precision reciprocal of the band's reference. */
    struct Band
    {
        float above;
        int fftSize;
        float rateFactorPerHz;
    };

    inline constexpr Band upperBands[] {
        { 96000.0f, 8192, 1.0416667e-5f },   // 1 / 96000
        { 48000.0f, 4096, 1.5625e-5f },      // 1 / 64000
    };

    inline constexpr Band lowestBand { 0.0f, 2048, 2.2675737e-5f };   // 1 / 44100

    constexpr const Band& bandFor (float sampleRate) noexcept
    {
        for (const auto& band : upperBands)
            if (sampleRate > band.above)
                return band;

        return lowestBand;
    }

    constexpr int fftSizeForRate (float sampleRate) noexcept { return bandFor (sampleRate).fftSize; }

    inline float rateFactorForRate (float sampleRate) noexcept
    {
        return sampleRate * bandFor (sampleRate).rateFactorPerHz;
    }
}
