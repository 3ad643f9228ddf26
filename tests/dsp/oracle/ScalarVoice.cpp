/*
 * Runs one sample of a phase vocoder per processFrame call, reading and writing the fields of a
 * VocoderVoice. Each call stores the clamped input in a ring and returns output delayed by fftSize
 * samples. Every analysisHop calls, it transforms a windowed frame per channel, measures
 * magnitudes and per-bin onset counts, derives per-bin phase steps, and may reshape the envelope.
 * Every synthesisHop calls, it rebuilds and inverse-transforms each frame, overlap-adds it into
 * the output ring, and only then applies a changed ratio.
 */
#include "ScalarVoice.h"
#include "ScalarHartley.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
 #define ORACLE_HAS_SSE_CSR 1
#else
 #define ORACLE_HAS_SSE_CSR 0
#endif

namespace oracle
{
namespace
{
    constexpr float epsilon = 1e-10f;
    constexpr float inputLimit = 1.0e12f;

    // Rounds up to a multiple of 4, at least 4: 0 gives 4 and 5 gives 8. Magnitudes are computed
    // for this many bins.
    int measuredBins (int keep) { return std::max (4, (keep + 3) & ~3); }

    float limitInput (float x)
    {
        if (x > inputLimit)
            return inputLimit;
        if (x < -inputLimit)
            return -inputLimit;
        // NaN fails x == x and becomes 0.
        return x == x ? x : 0.0f;
    }

    void normalise (float& re, float& im)
    {
        // The two epsilons keep the length above zero, so a zero pair stays finite.
        const float length = std::sqrt (re * re + epsilon + im * im) + epsilon;
        re /= length;
        im /= length;
    }

    void buildAnalysisFrame (VocoderVoice& v, int c)
    {
        const int n = v.fftSize;
        const float* in = v.inputRing[c];
        float* out = v.frame[c];
        const int start = v.inputIndex;

        for (int i = 0; i < n; ++i)
        {
            float sample = 0.0f;
            // Below ratio 1 the frame is resampled here. Sample i comes from position i times the
            // ratio recorded for that slot, linearly interpolated. A ratio of 0.5 spreads n/2
            // input samples over the frame.
            if (v.currentRatio < 1.0f)
            {
                const float pos = (float) i * v.ratioHistory[(start + i) & v.inputMask];
                if (pos < (float) n)
                {
                    const int j = (int) pos;
                    const float f = pos - (float) j;
                    const float a = in[(start + j) & v.inputMask];
                    const float b = in[(start + j + 1) & v.inputMask];
                    sample = (a + (b - a) * f) * v.window[i];
                }
            }
            else
            {
                sample = v.window[i] * in[(start + i) & v.inputMask];
            }
            // The alternating ±1e-10 offset is a pure half-sample-rate component, so it lands in
            // frame[halfSize], which measureSpectrum reads as bin 0's second half.
            out[i] = sample + ((i & 1) != 0 ? 1e-10f : -1e-10f);
        }
    }

    void measureSpectrum (VocoderVoice& v)
    {
        const int half = v.halfSize;
        // workspace first sums the magnitudes across channels, then is overwritten with each bin's
        // growth against the previous frame.
        std::fill (v.workspace, v.workspace + half, 0.0f);
        const int grouped = measuredBins (v.keepBins);
        for (int c = 0; c < v.numChannels; ++c)
            for (int k = 0; k < grouped; ++k)
            {
                const float re = v.frame[c][k], im = v.frame[c][k + half];
                v.magnitude[c][k] = std::sqrt (im * im + epsilon + re * re);
                v.workspace[k] += v.magnitude[c][k];
            }
        for (int k = 0; k < grouped; ++k)
        {
            const float growth = v.workspace[k] / (v.previousMagnitudeSum[k] + epsilon);
            v.previousMagnitudeSum[k] = v.workspace[k];
            v.workspace[k] = growth;
        }
        for (int k = 0; k < v.keepBins; ++k)
        {
            // Growth above the threshold marks an onset and restarts the count at 0. Otherwise the
            // count tracks how many analyses the bin has stayed steady.
            if (v.workspace[k] > v.onsetThreshold[k])
                v.stableCount[k] = 0;
            else
                ++v.stableCount[k];
        }
    }

    void updatePhases (VocoderVoice& v, int c)
    {
        const int half = v.halfSize;
        const float* spectrum = v.frame[c];
        float* step = v.phaseStep[c];
        float* previous = v.previousPhasor[c];
        for (int k = 0; k < std::max (1, v.keepBins); ++k)
        {
            const float s = 1.0f / (v.magnitude[c][k] + epsilon);
            const float ure = spectrum[k] * s, uim = spectrum[k + half] * s;
            if (v.stableCount[k] != 0)
            {
                const float pre = previous[k], pim = previous[k + half];
                // The step is u times the conjugate of the previous phasor, which is the phase
                // advance since the last analysis. At an onset the step is u itself.
                step[k] = ure * pre + uim * pim;
                step[k + half] = uim * pre - ure * pim;
                // The count restarts at 1, not 0, so renormalising isn't mistaken for an onset.
                if (v.stableCount[k] == 255)
                {
                    normalise (step[k], step[k + half]);
                    v.stableCount[k] = 1;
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
        // Dropped bins reset to an identity phasor and count 0, so they restart as onsets when
        // keepBins grows.
        for (int k = v.keepBins; k < half; ++k)
        {
            step[k] = previous[k] = 1.0f;
            step[k + half] = previous[k + half] = 0.0f;
            v.stableCount[k] = 0;
        }
    }

    void shiftEnvelope (VocoderVoice& v)
    {
        const int half = v.halfSize;
        const float* a = v.envelopeCoefficient;
        float* e = v.workspace;
        for (int c = 0; c < v.numChannels; ++c)
        {
            const float* mag = v.magnitude[c];
            float* shifted = v.shiftedMagnitude[c];
            // workspace is free again here. The envelope is a per-bin one-pole smoother run
            // downward and then upward, twice, and the upward pass floors it at 0.01.
            std::copy (mag, mag + half, e);
            for (int cycle = 0; cycle < 2; ++cycle)
            {
                float y = 0.0f;
                for (int k = half - 1; k >= 0; --k)
                {
                    const float old = e[k];
                    e[k] = (old + epsilon) + (y - old) * a[k];
                    y = e[k];
                }
                y = 0.0f;
                for (int k = 0; k < half; ++k)
                {
                    const float old = e[k];
                    y = (old + epsilon) + (y - old) * a[k];
                    e[k] = y < 0.01f ? 0.01f : y;
                }
            }
            // The envelope is divided out, then reapplied as read at k times timbreRatio. With a
            // ratio of 0.5, bin 200 takes the envelope of bin 100.
            for (int k = 0; k < half; ++k)
                shifted[k] = mag[k] / e[k];
            for (int k = 0; k < half; ++k)
            {
                const float pos = (float) k * v.timbreRatio;
                if (pos > -1.0f && pos < (float) (half - 1))
                {
                    const int j = (int) pos;
                    shifted[k] *= e[j] + (e[j + 1] - e[j]) * (pos - (float) j);
                }
                else
                {
                    shifted[k] *= 0.01f;
                }
            }
        }
    }

    void synthesise (VocoderVoice& v, int c)
    {
        const int half = v.halfSize;
        const float* m = v.appliedTimbreRatio != 1.0f ? v.shiftedMagnitude[c] : v.magnitude[c];
        const float* step = v.phaseStep[c];
        float* phasor = v.synthesisPhasor[c];
        float* out = v.frame[c];
        for (int k = 0; k < v.keepBins; ++k)
        {
            const float g = v.synthesisGain * m[k];
            // An onset sets the phasor to the analysed phase. A steady bin rotates it by the step
            // once per synthesis hop, and it is renormalised at count 254.
            if (v.stableCount[k] == 0)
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
                if (v.stableCount[k] == 254)
                    normalise (phasor[k], phasor[k + half]);
            }
            out[k] = g * phasor[k];
            out[k + half] = g * phasor[k + half];
        }
        for (int k = v.keepBins; k < half; ++k)
            out[k] = out[k + half] = 0.0f;
        inverse (*v.transform, out);
    }

    void overlapAdd (VocoderVoice& v, int c)
    {
        const int n = v.fftSize;
        const int length = v.synthesisLength;
        // base is the slot just after the one processFrame read, so writing starts at the next
        // sample to be output.
        const int base = v.outputIndex - n;
        const int historyStart = v.inputIndex - length;
        const float* source = v.frame[c];
        float* ring = v.outputRing[c];
        const float windowStep = (float) n / (float) length;
        float w = 0.0f;
        for (int i = 0; i < length; ++i, w += windowStep)
        {
            const int slot = (base + i) & v.outputMask;
            const float pos = (float) i * v.ratioHistory[(historyStart + i) & v.inputMask];
            const bool beyond = pos >= (float) n;
            float value = 0.0f;
            // Below ratio 1 synthesisLength equals n, so the window index is i. At or above 1 the
            // frame is read at i times the ratio, while w steps n/length per sample. For example,
            // with n 2048 and ratio 2, w steps by 2 and reads reach 2046.
            if (v.currentRatio < 1.0f)
            {
                value = source[i] * v.window[(n * i) / length];
            }
            else if (! beyond)
            {
                const int j = (int) pos;
                const float f = pos - (float) j;
                value = (source[j] + (source[j + 1] - source[j]) * f) * v.window[(int) w];
            }
            // The first overlapLength slots hold earlier tails and are added to. The rest are
            // overwritten.
            if (i < v.overlapLength)
            {
                if (! beyond)
                    ring[slot] += value;
            }
            else
            {
                ring[slot] = beyond ? 0.0f : value;
            }
        }
    }

    void updateGeometry (VocoderVoice& v)
    {
        // Called after each synthesis, so a new ratio only takes effect on a synthesis boundary.
        if (v.currentRatio == v.targetRatio)
            return;
        const float r = v.targetRatio;
        v.currentRatio = r;
        const int n = v.fftSize;
        const float hopFactor = 1.0f / v.overlap;
        const int oldLength = v.synthesisLength;
        const int oldKeepBins = v.keepBins;
        // For example, with n 2048, overlap 4 and ratio 2 this gives analysisHop 512,
        // synthesisLength 1024, synthesisHop 256 and overlapLength 768.
        if (r >= 1.0f)
        {
            const float inverseRatio = 1.0f / r;
            v.analysisHop = (int) ((float) n * hopFactor);
            v.synthesisLength = (int) ((float) n * inverseRatio);
            // Lengths below 251 become 250. For example, ratio 16 with n 2048 gives 128, which
            // becomes 250.
            if (v.synthesisLength < 251)
                v.synthesisLength = 250;
            v.synthesisHop = (int) ((float) v.synthesisLength * hopFactor);
            v.overlapLength = v.synthesisLength - v.synthesisHop;
            v.keepBins = (int) ((float) v.halfSize * inverseRatio);
        }
        else
        {
            int stretched = (int) (r * (float) n);
            if (stretched < 251)
                stretched = 250;
            v.analysisHop = (int) ((float) stretched * hopFactor);
            v.synthesisLength = n;
            v.synthesisHop = (int) ((float) n * hopFactor);
            v.overlapLength = n - v.synthesisHop;
            v.keepBins = (int) ((float) v.halfSize * r);
        }
        // Bins that fall out of the measured range are zeroed, because shiftEnvelope reads every
        // bin below halfSize.
        for (int c = 0; c < v.numChannels; ++c)
            for (int k = measuredBins (v.keepBins); k < measuredBins (oldKeepBins); ++k)
                v.magnitude[c][k] = 0.0f;
        // These slots are cleared so the next overlap-add doesn't add stale samples.
        const int base = v.outputIndex - n;
        for (int c = 0; c < v.numChannels; ++c)
            for (int j = std::min (oldLength, v.synthesisLength); j < std::max (oldLength, v.synthesisLength); ++j)
                v.outputRing[c][(base + j) & v.outputMask] = 0.0f;
    }
}

void processFrame (VocoderVoice& v, const float* input, float* output, int n)
{
#if ORACLE_HAS_SSE_CSR
    // The control register is restored before returning, so the caller's mode is kept.
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr | 0x8040u);
#endif
    for (int c = v.numChannels; c < n; ++c)
        std::fill (v.magnitude[c] + measuredBins (v.keepBins), v.magnitude[c] + v.halfSize, 0.0f);
    v.numChannels = n;
    // The ratio is stored per input slot, so analysis and overlap-add use the value in force when
    // each sample arrived.
    v.ratioHistory[v.inputIndex] = v.targetRatio;
    const int readIndex = (v.outputIndex - v.fftSize) & v.outputMask;
    for (int c = 0; c < n; ++c)
    {
        v.inputRing[c][v.inputIndex] = limitInput (input[c]);
        output[c] = v.outputRing[c][readIndex];
    }
    v.inputIndex = (v.inputIndex + 1) & v.inputMask;
    v.outputIndex = (v.outputIndex + 1) & v.outputMask;

    // Analysis comes first, so a synthesis on the same sample uses the phases just measured.
    if (++v.analysisCounter >= v.analysisHop)
    {
        v.analysisCounter = 0;
        for (int c = 0; c < n; ++c)
        {
            buildAnalysisFrame (v, c);
            forward (*v.transform, v.frame[c]);
        }
        measureSpectrum (v);
        for (int c = 0; c < n; ++c)
            updatePhases (v, c);
        if (v.timbreRatio != 1.0f)
        {
            shiftEnvelope (v);
            v.appliedTimbreRatio = v.timbreRatio;
        }
        else
        {
            v.appliedTimbreRatio = 1.0f;
        }
    }

    if (++v.synthesisCounter >= v.synthesisHop)
    {
        v.synthesisCounter = 0;
        for (int c = 0; c < n; ++c)
            synthesise (v, c);
        for (int c = 0; c < n; ++c)
            overlapAdd (v, c);
        updateGeometry (v);
    }
#if ORACLE_HAS_SSE_CSR
    _mm_setcsr (savedCsr);
#endif
}
}
