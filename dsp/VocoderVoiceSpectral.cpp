// The voice's per-bin work between the forward and the inverse transform: magnitudes,
// onset detection, phase propagation, the envelope shift and the synthesis spectrum.
// Bin k of an N-point spectrum is the complex number (x[k], x[k + N/2]).

#include "VocoderVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace
{
    using V = __m128;

    // The envelope's smoothing passes are one long dependency chain each; unrolled, the loop's
    // own counting costs a quarter as many instructions.
   #if defined(__GNUC__)
    #define MARROWTIDE_UNROLL_4 _Pragma ("GCC unroll 4")
   #else
    #define MARROWTIDE_UNROLL_4
   #endif

    // Keeps every magnitude at 1e-5 or more and every division away from zero.
    constexpr float epsilon = 1e-10f;

    // Divides the phasor (re, im) by its own length.
    inline void normalise (float& re, float& im) noexcept
    {
        const float length = std::sqrt (re * re + epsilon + im * im) + epsilon;
        re /= length;
        im /= length;
    }
}

void VocoderVoice::analyseSpectrum()
{
    for (int c = 0; c < numChannels; ++c)
        transform->forward (frame[c]);
    measureSpectrum();
}

void VocoderVoice::measureSpectrum()
{
    const int half = halfSize;
    std::fill (workspace, workspace + half, 0.0f);

    const int groupedBins = measuredBins (keepBins);

    for (int c = 0; c < numChannels; ++c)
    {
        const float* spectrum = frame[c];
        float* mag = magnitude[c];
        for (int k = 0; k < groupedBins; ++k)
        {
            const float re = spectrum[k];
            const float im = spectrum[k + half];
            mag[k] = std::sqrt (im * im + epsilon + re * re);
            workspace[k] += mag[k];
        }
    }

    for (int k = 0; k < groupedBins; ++k)
    {
        const float growth = workspace[k] / (previousMagnitudeSum[k] + epsilon);
        previousMagnitudeSum[k] = workspace[k];
        workspace[k] = growth;
    }

    // One decision per bin for both channels, taken on their summed magnitude.
    for (int k = 0; k < keepBins; ++k)
    {
        if (workspace[k] > onsetThreshold[k])
            stableCount[k] = 0;
        else
            ++stableCount[k];
    }
}

void VocoderVoice::updatePhases (int c)
{
    const int half = halfSize;
    const float* spectrum = frame[c];
    const float* mag = magnitude[c];
    float* step = phaseStep[c];
    float* previous = previousPhasor[c];

    const int bins = std::max (1, keepBins);
    for (int k = 0; k < bins; ++k)
    {
        const float s = 1.0f / (mag[k] + epsilon);
        const float ure = spectrum[k] * s;
        const float uim = spectrum[k + half] * s;

        if (stableCount[k] != 0)
        {
            const float pre = previous[k];
            const float pim = previous[k + half];
            step[k] = ure * pre + uim * pim;
            step[k + half] = uim * pre - ure * pim;

            // The count is shared: channel 0 sees 255, renormalises and sets it back to 1,
            // so channel 1 of the same analysis leaves its step as it is.
            if (stableCount[k] == 255)
            {
                normalise (step[k], step[k + half]);
                stableCount[k] = 1;
            }
        }
        else
        {
            // An onset: the output phase restarts from the analysis phase.
            step[k] = ure;
            step[k + half] = uim;
        }

        previous[k] = ure;
        previous[k + half] = uim;
    }

    for (int k = keepBins; k < half; ++k)
    {
        step[k] = previous[k] = 1.0f;
        step[k + half] = previous[k + half] = 0.0f;
        stableCount[k] = 0;
    }
}

void VocoderVoice::fillEnvelopeReading()
{
    // Bin k takes the envelope at pos = k x timbreRatio, between entries j = trunc(pos) and j + 1.
    // The range test is made on pos itself, which is the same as testing j against 0 .. N/2 - 2
    // but never converts an out-of-range float (a huge ratio, NaN) to int. Out of range, the
    // index is 0 and the fraction 0, so the reads stay inside the envelope.
    const int half = halfSize;
    const float lastStart = (float) (half - 1);
    for (int k = 0; k < half; ++k)
    {
        const float pos = (float) k * timbreRatio;
        const bool inside = pos > -1.0f && pos < lastStart;
        const int j = inside ? (int) pos : 0;
        envelopeIndex[k] = j;
        envelopeFraction[k] = inside ? pos - (float) j : 0.0f;
        const uint32_t mask = inside ? 0xffffffffu : 0u;
        std::memcpy (envelopeInside + k, &mask, sizeof mask);
    }
    std::memcpy (&envelopeReadingRatio, &timbreRatio, sizeof timbreRatio);
}

void VocoderVoice::shiftEnvelope()
{
    const int half = halfSize;
    const float* a = envelopeCoefficient;
    float* e = workspace;
    float* offset = envelopeOffset; // each pass's e[k] + 1e-10, worked out before the pass

    if (std::memcmp (&envelopeReadingRatio, &timbreRatio, sizeof timbreRatio) != 0)
        fillEnvelopeReading();

    const V epsilonV = _mm_set1_ps (epsilon);
    auto fillOffsets = [&] (const float* from)
    {
        for (int k = 0; k < half; k += 4)
            _mm_store_ps (offset + k, _mm_add_ps (_mm_load_ps (from + k), epsilonV));
    };

    for (int c = 0; c < numChannels; ++c)
    {
        const float* mag = magnitude[c];
        float* shifted = shiftedMagnitude[c];

        // Entries from the measured bins up are 0: cleared by reset and whenever the geometry
        // stops measuring them. The first pass reads the magnitudes themselves.
        const float* source = mag;
        for (int cycle = 0; cycle < 2; ++cycle)
        {
            // Each step is (old + 1e-10) + (y - old) x a[k], with the sum's first term ready.
            fillOffsets (source);
            float y = 0.0f;
            MARROWTIDE_UNROLL_4
            for (int k = half - 1; k >= 0; --k)
            {
                y = offset[k] + (y - source[k]) * a[k];
                e[k] = y;
            }

            // The smoother carries the value before the floor; only the stored entry is floored.
            fillOffsets (e);
            y = 0.0f;
            MARROWTIDE_UNROLL_4
            for (int k = 0; k < half; ++k)
            {
                y = offset[k] + (y - e[k]) * a[k];
                e[k] = y < 0.01f ? 0.01f : y;
            }
            source = e;
        }

        // The magnitude over its envelope, times the envelope read at k x timbreRatio (0.01
        // outside it).
        const V floorFactor = _mm_set1_ps (0.01f);
        const int32_t* index = envelopeIndex;
        const float* fraction = envelopeFraction;
        const float* inside = envelopeInside;
        for (int k = 0; k < half; k += 4)
        {
            const int32_t* j = index + k;
            const V lo = _mm_setr_ps (e[j[0]], e[j[1]], e[j[2]], e[j[3]]);
            const V hi = _mm_setr_ps (e[j[0] + 1], e[j[1] + 1], e[j[2] + 1], e[j[3] + 1]);
            const V read = _mm_add_ps (lo, _mm_mul_ps (_mm_sub_ps (hi, lo), _mm_load_ps (fraction + k)));
            const V readInside = _mm_load_ps (inside + k);
            const V factor = _mm_or_ps (_mm_and_ps (readInside, read), _mm_andnot_ps (readInside, floorFactor));
            const V ratio = _mm_div_ps (_mm_load_ps (mag + k), _mm_load_ps (e + k));
            _mm_store_ps (shifted + k, _mm_mul_ps (ratio, factor));
        }
    }
}

void VocoderVoice::synthesise (int c)
{
    const int half = halfSize;
    const float* m = appliedTimbreRatio != 1.0f ? shiftedMagnitude[c] : magnitude[c];
    const float* step = phaseStep[c];
    float* phasor = synthesisPhasor[c];
    float* out = frame[c];

    for (int k = 0; k < keepBins; ++k)
    {
        const float g = synthesisGain * m[k];

        if (stableCount[k] == 0)
        {
            phasor[k] = step[k];
            phasor[k + half] = step[k + half];
        }
        else
        {
            const float pre = phasor[k], pim = phasor[k + half];
            const float sre = step[k], sim = step[k + half];
            phasor[k] = pre * sre - pim * sim;
            phasor[k + half] = pim * sre + pre * sim;

            // Unit phasors are a hair short of length 1; once per 254 syntheses of a steady
            // bin the accumulated product is pulled back to unit length.
            if (stableCount[k] == 254)
                normalise (phasor[k], phasor[k + half]);
        }

        out[k] = g * phasor[k];
        out[k + half] = g * phasor[k + half];
    }

    for (int k = keepBins; k < half; ++k)
        out[k] = out[k + half] = 0.0f;

    transform->inverse (out);
}
