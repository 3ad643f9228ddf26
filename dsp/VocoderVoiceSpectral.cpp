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

    // The same for four phasors, applied only in the lanes of `where`.
    inline void normaliseWhere (V where, V& re, V& im) noexcept
    {
        const V length = _mm_add_ps (_mm_sqrt_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (re, re), _mm_set1_ps (epsilon)),
                                                              _mm_mul_ps (im, im))),
                                     _mm_set1_ps (epsilon));
        re = _mm_or_ps (_mm_and_ps (where, _mm_div_ps (re, length)), _mm_andnot_ps (where, re));
        im = _mm_or_ps (_mm_and_ps (where, _mm_div_ps (im, length)), _mm_andnot_ps (where, im));
    }

    // std::fill for the voice's float arrays, four at a time (the library's memset is counted
    // byte by byte in some of its forms, and these runs are short).
    inline void fillFloats (float* p, int count, float value) noexcept
    {
        const V v = _mm_set1_ps (value);
        int i = 0;
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps (p + i, v);
        for (; i < count; ++i)
            p[i] = value;
    }

    inline V select (V mask, V ifSet, V otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise));
    }

    // The onset counts of four bins, each widened to a lane.
    inline __m128i countsOf (const uint8_t* counts) noexcept
    {
        int32_t four;
        std::memcpy (&four, counts, sizeof four);
        const __m128i zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (four), zero), zero);
    }

    inline V lanesEqual (__m128i counts, int value) noexcept
    {
        return _mm_castsi128_ps (_mm_cmpeq_epi32 (counts, _mm_set1_epi32 (value)));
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

    // The measured bins are whole groups of four, so every loop here runs four bins at a time.
    // The sum starts from channel 0's magnitude itself: 0 + m is m, every magnitude being at
    // least 1e-5. Entries from the measured bins up are not used by this analysis.
    const int groupedBins = measuredBins (keepBins);
    const V epsilonV = _mm_set1_ps (epsilon);

    for (int c = 0; c < numChannels; ++c)
    {
        const float* spectrum = frame[c];
        float* mag = magnitude[c];
        for (int k = 0; k < groupedBins; k += 4)
        {
            const V re = _mm_load_ps (spectrum + k);
            const V im = _mm_loadu_ps (spectrum + k + half);
            const V m = _mm_sqrt_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (im, im), epsilonV), _mm_mul_ps (re, re)));
            _mm_store_ps (mag + k, m);
            _mm_store_ps (workspace + k, c == 0 ? m : _mm_add_ps (_mm_load_ps (workspace + k), m));
        }
    }

    for (int k = 0; k < groupedBins; k += 4)
    {
        const V sum = _mm_load_ps (workspace + k);
        const V growth = _mm_div_ps (sum, _mm_add_ps (_mm_load_ps (previousMagnitudeSum + k), epsilonV));
        _mm_store_ps (previousMagnitudeSum + k, sum);
        _mm_store_ps (workspace + k, growth);
    }

    // One decision per bin for both channels, taken on their summed magnitude: sixteen counts
    // at a time, each set to 0 at an onset and otherwise raised by one.
    int k = 0;
    for (; k + 16 <= keepBins; k += 16)
    {
        __m128i onset[4];
        for (int q = 0; q < 4; ++q)
            onset[q] = _mm_castps_si128 (_mm_cmpgt_ps (_mm_load_ps (workspace + k + 4 * q), _mm_loadu_ps (onsetThreshold + k + 4 * q)));
        const __m128i onsetBytes = _mm_packs_epi16 (_mm_packs_epi32 (onset[0], onset[1]), _mm_packs_epi32 (onset[2], onset[3]));
        auto* counts = reinterpret_cast<__m128i*> (stableCount + k);
        const __m128i raised = _mm_add_epi8 (_mm_loadu_si128 (counts), _mm_set1_epi8 (1));
        _mm_storeu_si128 (counts, _mm_andnot_si128 (onsetBytes, raised));
    }
    for (; k < keepBins; ++k)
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

    // Per bin: the unit phasor u of this analysis; the step is u times the conjugate of the
    // previous phasor, or u itself at an onset (count 0). Four bins at a time, both outcomes
    // worked out and the right one kept per lane.
    const int bins = std::max (1, keepBins);
    const V one = _mm_set1_ps (1.0f), epsilonV = _mm_set1_ps (epsilon);
    int k = 0;
    for (; k + 4 <= bins; k += 4)
    {
        const V scale = _mm_div_ps (one, _mm_add_ps (_mm_load_ps (mag + k), epsilonV));
        const V ure = _mm_mul_ps (_mm_load_ps (spectrum + k), scale);
        const V uim = _mm_mul_ps (_mm_loadu_ps (spectrum + k + half), scale);
        const V pre = _mm_load_ps (previous + k), pim = _mm_loadu_ps (previous + k + half);
        V sre = _mm_add_ps (_mm_mul_ps (ure, pre), _mm_mul_ps (uim, pim));
        V sim = _mm_sub_ps (_mm_mul_ps (uim, pre), _mm_mul_ps (ure, pim));

        const __m128i counts = countsOf (stableCount + k);
        // The count is shared: channel 0 sees 255, renormalises and sets it back to 1,
        // so channel 1 of the same analysis leaves its step as it is.
        const V wrapped = lanesEqual (counts, 255);
        if (_mm_movemask_ps (wrapped) != 0)
        {
            normaliseWhere (wrapped, sre, sim);
            for (int lane = 0; lane < 4; ++lane)
                if (stableCount[k + lane] == 255)
                    stableCount[k + lane] = 1;
        }
        // An onset: the output phase restarts from the analysis phase.
        const V onset = lanesEqual (counts, 0);
        _mm_store_ps (step + k, select (onset, ure, sre));
        _mm_storeu_ps (step + k + half, select (onset, uim, sim));
        _mm_store_ps (previous + k, ure);
        _mm_storeu_ps (previous + k + half, uim);
    }
    for (; k < bins; ++k)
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
            if (stableCount[k] == 255)
            {
                normalise (step[k], step[k + half]);
                stableCount[k] = 1;
            }
        }
        else
        {
            step[k] = ure;
            step[k + half] = uim;
        }

        previous[k] = ure;
        previous[k + half] = uim;
    }

    if (keepBins < half)
    {
        const int rest = half - keepBins;
        fillFloats (step + keepBins, rest, 1.0f);
        fillFloats (previous + keepBins, rest, 1.0f);
        fillFloats (step + half + keepBins, rest, 0.0f);
        fillFloats (previous + half + keepBins, rest, 0.0f);
        int k0 = keepBins;
        for (; k0 + 16 <= half; k0 += 16)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (stableCount + k0), _mm_setzero_si128());
        for (; k0 < half; ++k0)
            stableCount[k0] = 0;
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
    const int channels = numChannels;
    const float* a = envelopeCoefficient;
    // Each channel's envelope, and each pass's e[k] + 1e-10 worked out before the pass.
    float* envelope[2] = { workspace, secondEnvelope };
    float* offset[2] = { envelopeOffset, secondEnvelopeOffset };

    if (std::memcmp (&envelopeReadingRatio, &timbreRatio, sizeof timbreRatio) != 0)
        fillEnvelopeReading();

    const V epsilonV = _mm_set1_ps (epsilon);
    const V floorV = _mm_set1_ps (0.01f);
    // Before each pass, each entry's (old + 1e-10); after a forward pass, the floor of 0.01 is
    // applied to the stored entries here rather than inside the pass (max (0.01, y) is exactly
    // y < 0.01 ? 0.01 : y), so the passes themselves are a multiply and two adds per bin.
    auto fillOffsets = [&] (int c, const float* from)
    {
        for (int k = 0; k < half; k += 4)
            _mm_store_ps (offset[c] + k, _mm_add_ps (_mm_load_ps (from + k), epsilonV));
    };
    auto floorAndFillOffsets = [&] (int c, bool offsetsToo)
    {
        float* e = envelope[c];
        for (int k = 0; k < half; k += 4)
        {
            const V floored = _mm_max_ps (floorV, _mm_load_ps (e + k));
            _mm_store_ps (e + k, floored);
            if (offsetsToo)
                _mm_store_ps (offset[c] + k, _mm_add_ps (floored, epsilonV));
        }
    };

    // Each step is (old + 1e-10) + (y - old) x a[k], with the sum's first term ready. Two
    // channels run their chains side by side in one loop: each is a long dependency chain, so
    // the processor overlaps them; every value is computed as for one channel alone.
    auto backward = [&] (const float* const* source)
    {
        if (channels == 2)
        {
            const float *s0 = source[0], *s1 = source[1], *o0 = offset[0], *o1 = offset[1];
            float *e0 = envelope[0], *e1 = envelope[1];
            float y0 = 0.0f, y1 = 0.0f;
            MARROWTIDE_UNROLL_4
            for (int k = half - 1; k >= 0; --k)
            {
                y0 = o0[k] + (y0 - s0[k]) * a[k];
                y1 = o1[k] + (y1 - s1[k]) * a[k];
                e0[k] = y0;
                e1[k] = y1;
            }
            return;
        }
        const float *s0 = source[0], *o0 = offset[0];
        float* e0 = envelope[0];
        float y = 0.0f;
        MARROWTIDE_UNROLL_4
        for (int k = half - 1; k >= 0; --k)
        {
            y = o0[k] + (y - s0[k]) * a[k];
            e0[k] = y;
        }
    };
    // The smoother carries the value before the floor; only the stored entry is floored (after
    // the pass, in floorAndFillOffsets).
    auto forward = [&]
    {
        if (channels == 2)
        {
            const float *o0 = offset[0], *o1 = offset[1];
            float *e0 = envelope[0], *e1 = envelope[1];
            float y0 = 0.0f, y1 = 0.0f;
            MARROWTIDE_UNROLL_4
            for (int k = 0; k < half; ++k)
            {
                y0 = o0[k] + (y0 - e0[k]) * a[k];
                y1 = o1[k] + (y1 - e1[k]) * a[k];
                e0[k] = y0;
                e1[k] = y1;
            }
            return;
        }
        const float* o0 = offset[0];
        float* e0 = envelope[0];
        float y = 0.0f;
        MARROWTIDE_UNROLL_4
        for (int k = 0; k < half; ++k)
        {
            y = o0[k] + (y - e0[k]) * a[k];
            e0[k] = y;
        }
    };

    // Entries from the measured bins up are 0: cleared by reset and whenever the geometry stops
    // measuring them. The first pass reads the magnitudes themselves.
    const float* source[2] = { magnitude[0], magnitude[1] };
    for (int c = 0; c < channels; ++c)
        fillOffsets (c, magnitude[c]);
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        backward (source);
        for (int c = 0; c < channels; ++c)
            fillOffsets (c, envelope[c]);
        forward();
        for (int c = 0; c < channels; ++c)
            floorAndFillOffsets (c, cycle == 0);
        source[0] = envelope[0];
        source[1] = envelope[1];
    }

    for (int c = 0; c < channels; ++c)
    {
        const float* mag = magnitude[c];
        const float* e = envelope[c];
        float* shifted = shiftedMagnitude[c];

        // The magnitude over its envelope, times the envelope read at k x timbreRatio (0.01
        // outside it).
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
            const V factor = _mm_or_ps (_mm_and_ps (readInside, read), _mm_andnot_ps (readInside, floorV));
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

    // Per bin: the output phasor restarts from the step at an onset (count 0) and is otherwise
    // advanced by it; four bins at a time, both worked out and the right one kept per lane.
    const V gain = _mm_set1_ps (synthesisGain);
    int k = 0;
    for (; k + 4 <= keepBins; k += 4)
    {
        const V g = _mm_mul_ps (gain, _mm_load_ps (m + k));
        const V pre = _mm_load_ps (phasor + k), pim = _mm_loadu_ps (phasor + k + half);
        const V sre = _mm_load_ps (step + k), sim = _mm_loadu_ps (step + k + half);
        V re = _mm_sub_ps (_mm_mul_ps (pre, sre), _mm_mul_ps (pim, sim));
        V im = _mm_add_ps (_mm_mul_ps (pim, sre), _mm_mul_ps (pre, sim));

        const __m128i counts = countsOf (stableCount + k);
        // Unit phasors are a hair short of length 1; once per 254 syntheses of a steady
        // bin the accumulated product is pulled back to unit length.
        const V due = lanesEqual (counts, 254);
        if (_mm_movemask_ps (due) != 0)
            normaliseWhere (due, re, im);
        const V onset = lanesEqual (counts, 0);
        re = select (onset, sre, re);
        im = select (onset, sim, im);
        _mm_store_ps (phasor + k, re);
        _mm_storeu_ps (phasor + k + half, im);
        _mm_store_ps (out + k, _mm_mul_ps (g, re));
        _mm_storeu_ps (out + k + half, _mm_mul_ps (g, im));
    }
    for (; k < keepBins; ++k)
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
            if (stableCount[k] == 254)
                normalise (phasor[k], phasor[k + half]);
        }

        out[k] = g * phasor[k];
        out[k + half] = g * phasor[k + half];
    }

    fillFloats (out + keepBins, half - keepBins, 0.0f);
    fillFloats (out + half + keepBins, half - keepBins, 0.0f);

    transform->inverse (out);
}
