// The voice's framing: each analysis frame read from the input ring (resampled below ratio 1)
// and each synthesis frame added into the output ring (resampled from ratio 1 up).
//
// Four positions at a time with SSE2, every value by the same float operations in the same order
// as one at a time; the rings are read and written as at most two contiguous spans instead of
// through a masked index, and the resampling positions, which both channels share, are worked
// out once per frame into the resample tables.

#include "VocoderVoice.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace
{
    using V = __m128;

    inline V keepWhere (V mask, V value) noexcept { return _mm_and_ps (mask, value); }
    inline V select (V mask, V ifSet, V otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise));
    }

    // The alternating +-1e-10 added to each analysis sample (- at even positions), for a run of
    // four starting at an even or an odd position.
    inline V ditherFrom (int i) noexcept
    {
        return (i & 1) == 0 ? _mm_setr_ps (-1e-10f, 1e-10f, -1e-10f, 1e-10f)
                            : _mm_setr_ps (1e-10f, -1e-10f, 1e-10f, -1e-10f);
    }


    inline float maskOf (bool set) noexcept
    {
        const uint32_t bits = set ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    }

    inline bool isSet (float mask) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &mask, sizeof bits);
        return bits != 0;
    }

    // source[j] + (source[j + 1] - source[j]) x f for four positions of the tables.
    inline V interpolate (const float* source, const int32_t* index, const float* fraction) noexcept
    {
        const V a = _mm_setr_ps (source[index[0]], source[index[1]], source[index[2]], source[index[3]]);
        const V b = _mm_setr_ps (source[index[0] + 1], source[index[1] + 1], source[index[2] + 1], source[index[3] + 1]);
        return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), _mm_loadu_ps (fraction)));
    }
}

void VocoderVoice::fillResampling (int historyStart, int length)
{
    // While every recorded ratio is the same, the tables depend on that ratio and the length
    // alone: the ones already there serve again.
    const bool steady = steadyHistory >= fftSize;
    if (steady && resamplingSteady && resamplingRatio == lastRecordedRatio && resamplingLength == length)
        return;
    resamplingSteady = steady;
    resamplingRatio = lastRecordedRatio;
    resamplingLength = length;
    __m128i allKept = _mm_set1_epi32 (-1);

    // pos = i x ratio recorded for i, as the scalar float product. Where pos >= N the entry is
    // dropped; its index and fraction are set to 0 so that the gathers stay inside the frame.
    const int n = fftSize;
    const V limit = _mm_set1_ps ((float) n);
    const int start = historyStart & inputMask;
    int i = 0;
    while (i < length)
    {
        // One contiguous span of the history ring: ratio[k] is the ratio recorded for i + k.
        const int slot = (start + i) & inputMask;
        const int spanLength = std::min (length - i, n - slot);
        const float* ratio = ratioHistory + slot;
        int k = 0;
        for (; k + 4 <= spanLength; k += 4)
        {
            const int at = i + k;
            const V position = _mm_mul_ps (_mm_cvtepi32_ps (_mm_setr_epi32 (at, at + 1, at + 2, at + 3)), _mm_loadu_ps (ratio + k));
            const V keep = _mm_cmplt_ps (position, limit);
            _mm_storeu_ps (resampleKeep + at, keep);
            allKept = _mm_and_si128 (allKept, _mm_castps_si128 (keep));
            {
                const __m128i whole = _mm_and_si128 (_mm_cvttps_epi32 (position), _mm_castps_si128 (keep));
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (resampleIndex + at), whole);
                _mm_storeu_ps (resampleFraction + at, keepWhere (keep, _mm_sub_ps (position, _mm_cvtepi32_ps (whole))));
            }
        }
        for (; k < spanLength; ++k)
        {
            const int at = i + k;
            const float position = (float) at * ratio[k];
            const bool keep = position < (float) n;
            const int whole = keep ? (int) position : 0;
            resampleKeep[at] = maskOf (keep);
            if (! keep)
                allKept = _mm_setzero_si128();
            resampleIndex[at] = whole;
            resampleFraction[at] = keep ? position - (float) whole : 0.0f;
        }
        i += spanLength;
    }
    // With every position kept, the framing skips the masking.
    resamplingAllKept = _mm_movemask_epi8 (allKept) == 0xffff;
}

void VocoderVoice::fillSynthesisWindow()
{
    // Window position w starts at 0 and grows by N / L per output position, accumulated in
    // float exactly as the synthesis always has; at L = N it is the window itself.
    const float step = (float) fftSize / (float) synthesisLength;
    float w = 0.0f;
    for (int i = 0; i < synthesisLength; ++i, w += step)
        synthesisWindow[i] = window[(int) w];
}

void VocoderVoice::buildAnalysisFrame (int c)
{
    const int n = fftSize;
    const float* in = inputRing[c];
    float* out = frame[c];
    // inputIndex has already advanced, so it is the slot of the oldest of the last N inputs.
    const int start = inputIndex;

    if (currentRatio < 1.0f)
    {
        // The oldest ratio x N inputs, stretched over N points: every partial drops by the ratio.
        // The positions are the same for both channels: channel 0 works them out.
        if (c == 0)
            fillResampling (start, n);
        // The ring holds every input twice, so slot start + j + 1 needs no wrapping.
        const float* oldest = in + start;
        for (int i = 0; i < n; i += 4)
        {
            const int32_t* j = resampleIndex + i;
            const V a = _mm_setr_ps (oldest[j[0]], oldest[j[1]], oldest[j[2]], oldest[j[3]]);
            const V b = _mm_setr_ps (oldest[j[0] + 1], oldest[j[1] + 1], oldest[j[2] + 1], oldest[j[3] + 1]);
            const V sample = _mm_mul_ps (_mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), _mm_loadu_ps (resampleFraction + i))),
                                         _mm_loadu_ps (window + i));
            _mm_storeu_ps (out + i, _mm_add_ps (keepWhere (_mm_loadu_ps (resampleKeep + i), sample), ditherFrom (i)));
        }
        return;
    }

    // The last N inputs, oldest first, as one span of the doubled ring.
    const float* oldest = in + start;
    const V ditherV = ditherFrom (0);
    for (int i = 0; i < n; i += 4)
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (window + i), _mm_loadu_ps (oldest + i)), ditherV));
}

void VocoderVoice::overlapAdd (int c)
{
    const int length = synthesisLength;
    const bool resampled = currentRatio >= 1.0f;
    // Both channels share the positions: channel 0 works them out.
    if (c == 0)
        fillResampling (inputIndex - length, length);

    const float* source = frame[c];
    float* ring = outputRing[c];
    // Frame position i lands in ring slot (first + i) masked: two contiguous spans at most, and
    // positions from overlapLength up store instead of adding.
    const int first = (outputIndex - fftSize) & outputMask;
    const int wrapAt = outputRingSize - first;
    const int bounds[] = { 0, std::min (wrapAt, overlapLength), overlapLength, std::min (std::max (wrapAt, overlapLength), length), length };

    for (int part = 0; part < 4; ++part)
    {
        const int from = std::min (bounds[part], length), to = std::min (bounds[part + 1], length);
        if (from >= to)
            continue;
        const bool adding = from < overlapLength;
        float* slot = ring + ((first + from) & outputMask); // slot[k] is the entry of position from + k
        const int count = to - from;
        const float* keepMask = resampleKeep + from;
        const float* weight = synthesisWindow + from;

        int k = 0;
        const bool allKept = resamplingAllKept;
        for (; k + 4 <= count; k += 4)
        {
            const V keep = _mm_loadu_ps (keepMask + k);
            const V frameValue = resampled ? interpolate (source, resampleIndex + from + k, resampleFraction + from + k)
                                           : _mm_loadu_ps (source + from + k);
            const V value = _mm_mul_ps (frameValue, _mm_loadu_ps (weight + k));
            // Dropped positions leave an added entry as it is (adding 0 would turn -0 into +0)
            // and store 0 over a stored one.
            if (adding)
            {
                const V old = _mm_loadu_ps (slot + k);
                const V sum = _mm_add_ps (old, value);
                _mm_storeu_ps (slot + k, allKept ? sum : select (keep, sum, old));
            }
            else
            {
                _mm_storeu_ps (slot + k, allKept ? value : keepWhere (keep, value));
            }
        }
        for (; k < count; ++k)
        {
            const int i = from + k;
            const bool keep = isSet (keepMask[k]);
            float value = 0.0f;
            if (keep && resampled)
            {
                const int j = resampleIndex[i];
                value = (source[j] + (source[j + 1] - source[j]) * resampleFraction[i]) * weight[k];
            }
            else if (keep)
            {
                value = source[i] * weight[k];
            }
            if (adding)
            {
                if (keep)
                    slot[k] += value;
            }
            else
            {
                slot[k] = value;
            }
        }
    }
}
