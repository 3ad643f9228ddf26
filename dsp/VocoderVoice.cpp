#include "VocoderVoice.h"
#include "PortableMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_IX86)
 #include <xmmintrin.h>
 #define MARROWTIDE_HAS_SSE_CSR 1
#else
 #define MARROWTIDE_HAS_SSE_CSR 0
#endif

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // The SSE control register's flush-to-zero (0x8000) and denormals-are-zero (0x0040) bits.
    constexpr unsigned int noDenormalsMask = 0x8040;

    // Sets flush-to-zero and denormals-are-zero for the spectral work and gives the caller back
    // the register it found; when the caller already runs with both (the plug-in sets them for
    // each block), the register is left alone.
    class ScopedFlushDenormals
    {
    public:
        ScopedFlushDenormals() noexcept
        {
           #if MARROWTIDE_HAS_SSE_CSR
            saved = _mm_getcsr();
            if ((saved & noDenormalsMask) != noDenormalsMask)
            {
                _mm_setcsr (saved | noDenormalsMask);
                changed = true;
            }
           #endif
        }

        ~ScopedFlushDenormals()
        {
           #if MARROWTIDE_HAS_SSE_CSR
            if (changed)
                _mm_setcsr (saved);
           #endif
        }

        ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
        ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

    private:
        unsigned int saved = 0;
        bool changed = false;
    };

    // Input samples are held within +-inputLimit, and a NaN counts as silence. The bound is far
    // above any real signal (full scale is 1) and far below the first overflow: the largest
    // value the voice squares is a bin's part, at most sqrt 2 x N x inputLimit = 4.6e16 for the
    // longest transform (32768), whose square 2.1e33 leaves a factor of 1e5 to FLT_MAX; every
    // other step (the envelope's quotient, the synthesis, the overlap-add) stays smaller still.
    // Beyond about 1e17 a 2048-point analysis overflowed to inf and the envelope turned NaN.
    constexpr float inputLimit = 1.0e12f;

    inline float limitInput (float x) noexcept
    {
       #if MARROWTIDE_HAS_SSE_CSR
        // Branch-free: NaN to 0 first (an unordered compare clears the mask), then the bounds.
        const __m128 v = _mm_set_ss (x);
        const __m128 ordered = _mm_and_ps (_mm_cmpord_ss (v, v), v);
        return _mm_cvtss_f32 (_mm_min_ss (_mm_max_ss (ordered, _mm_set_ss (-inputLimit)), _mm_set_ss (inputLimit)));
       #else
        if (x > inputLimit)
            return inputLimit;
        if (x < -inputLimit)
            return -inputLimit;
        return x == x ? x : 0.0f;
       #endif
    }

    template <typename T>
    T* take (int count)
    {
        return static_cast<T*> (VocoderVoice::allocateBuffer ((int) sizeof (T) * count));
    }

    template <typename T>
    void release (T*& slot)
    {
        void* p = slot;
        VocoderVoice::freeBuffer (&p);
        slot = nullptr;
    }
}

void* VocoderVoice::allocateBuffer (int bytes)
{
    void* p = std::malloc ((size_t) bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void VocoderVoice::freeBuffer (void** slot)
{
    if (*slot != nullptr)
    {
        std::free (*slot);
        *slot = nullptr;
    }
}

VocoderVoice::VocoderVoice (int n, float rateFactorToUse, float sampleRateToUse)
    : fftSize (n),
      outputRingSize (2 * n),
      outputMask (2 * n - 1),
      inputMask (n - 1),
      halfSize (n / 2),
      sampleRate (sampleRateToUse),
      rateFactor (rateFactorToUse)
{
    numChannels = 2;
    transform = std::make_unique<HartleyTransform> (n);

    try
    {
        bandWeight = take<float> (halfSize);
        window = take<float> (n + 1);
        previousMagnitudeSum = take<float> (halfSize);
        workspace = take<float> (halfSize + 1);
        stableCount = take<uint8_t> (halfSize);
        ratioHistory = take<float> (n);
        onsetThreshold = take<float> (halfSize);
        envelopeCoefficient = take<float> (halfSize);
        resampleIndex = take<int32_t> (n);
        resampleFraction = take<float> (n);
        resampleKeep = take<float> (n);
        synthesisWindow = take<float> (n);
        envelopeOffset = take<float> (halfSize);
        secondEnvelope = take<float> (halfSize + 1);
        secondEnvelopeOffset = take<float> (halfSize);
        envelopeIndex = take<int32_t> (halfSize);
        envelopeFraction = take<float> (halfSize);
        envelopeInside = take<float> (halfSize);

        for (int c = 0; c < 2; ++c)
        {
            inputRing[c] = take<float> (2 * n);
            outputRing[c] = take<float> (outputRingSize);
            frame[c] = take<float> (n + 1);
            magnitude[c] = take<float> (halfSize + 1);
            phaseStep[c] = take<float> (n);
            shiftedMagnitude[c] = take<float> (halfSize + 1);
            previousPhasor[c] = take<float> (n);
            synthesisPhasor[c] = take<float> (n);
        }
    }
    catch (...)
    {
        // The destructor does not run for a half-built voice.
        releaseBuffers();
        throw;
    }

    // A channel's first synthesis normally restarts its output phasors from an onset in every
    // bin. A channel that joins later (a mono voice given two channels) inherits the shared
    // counts and continues its phasors instead, so they start from silence, not heap junk.
    for (int c = 0; c < 2; ++c)
        std::fill (synthesisPhasor[c], synthesisPhasor[c] + n, 0.0f);

    currentRatio = targetRatio = 1.0f;
    reset();
    inputIndex = outputIndex = 0;
    analysisCounter = synthesisCounter = 0;

    analysisHop = (int) ((float) n * 0.125f);
    synthesisLength = n;
    synthesisHop = (int) ((float) n * 0.125f);
    overlapLength = n - analysisHop;
    keepBins = halfSize;
    timbreRatio = appliedTimbreRatio = 1.0f;
    synthesisGain = 0.26f / (float) n;
    overlap = 8.0f;

    onsetThresholdLow = 1.5f;
    onsetThresholdHigh = 1.3f;
    fillOnsetThresholds ((int) ((1.0f / sampleRate) * (400.0f * rateFactor * (float) n)));

    setBandWeights (500.0f, 800.0f);
    fillEnvelopeCoefficients();

    fillWindow (window, n);
    window[n] = 0.0f; // never read; defined all the same
    fillSynthesisWindow();
    fillEnvelopeReading();
}

VocoderVoice::~VocoderVoice()
{
    releaseBuffers();
    transform.reset();
}

void VocoderVoice::releaseBuffers()
{
    for (int c = 0; c < 2; ++c)
    {
        release (inputRing[c]);
        release (outputRing[c]);
        release (frame[c]);
        release (magnitude[c]);
        release (phaseStep[c]);
        release (shiftedMagnitude[c]);
        release (previousPhasor[c]);
        release (synthesisPhasor[c]);
    }
    release (bandWeight);
    release (window);
    release (previousMagnitudeSum);
    release (workspace);
    release (stableCount);
    release (ratioHistory);
    release (onsetThreshold);
    release (envelopeCoefficient);
    release (resampleIndex);
    release (resampleFraction);
    release (resampleKeep);
    release (synthesisWindow);
    release (envelopeOffset);
    release (secondEnvelope);
    release (secondEnvelopeOffset);
    release (envelopeIndex);
    release (envelopeFraction);
    release (envelopeInside);
}

void VocoderVoice::reset()
{
    std::fill (ratioHistory, ratioHistory + fftSize, targetRatio);
    lastRecordedRatio = targetRatio;
    steadyHistory = fftSize;
    std::fill (stableCount, stableCount + halfSize, (uint8_t) 0);
    std::fill (previousMagnitudeSum, previousMagnitudeSum + halfSize, 0.0f);
    std::fill (workspace, workspace + halfSize + 1, 0.0f);

    // synthesisPhasor is left alone: every count is now 0, so the next synthesis
    // restarts each output phasor from phaseStep before reading it.
    for (int c = 0; c < numChannels; ++c)
    {
        std::fill (outputRing[c], outputRing[c] + outputRingSize, 0.0f);
        std::fill (inputRing[c], inputRing[c] + 2 * fftSize, 0.0f);
        std::fill (magnitude[c], magnitude[c] + halfSize + 1, 0.0f);
        std::fill (shiftedMagnitude[c], shiftedMagnitude[c] + halfSize + 1, 0.0f);
        std::fill (phaseStep[c], phaseStep[c] + fftSize, 0.0f);
        std::fill (previousPhasor[c], previousPhasor[c] + fftSize, 0.0f);
        std::fill (frame[c], frame[c] + fftSize + 1, 0.0f);
    }

    analysisCounter = 0;
    synthesisCounter = 0;
}

void VocoderVoice::setRatios (float pitchRatio, float newTimbreRatio)
{
    // Written so that NaN fails the first test and lands on the lower limit.
    if (! (pitchRatio >= 1e-10f))
        pitchRatio = 1e-10f;
    else if (pitchRatio > 96.0f)
        pitchRatio = 96.0f;
    targetRatio = pitchRatio;

    timbreRatio = newTimbreRatio < 0.0f ? 0.001f : newTimbreRatio;
}

void VocoderVoice::processFrame (const float* input, float* output, int n)
{
    if (n > numChannels)
        joinChannels (n);
    numChannels = n;
    ratioHistory[inputIndex] = targetRatio;
    if (targetRatio == lastRecordedRatio)
        steadyHistory += steadyHistory < fftSize ? 1 : 0; // N is all that is ever asked
    else
    {
        lastRecordedRatio = targetRatio;
        steadyHistory = 1;
    }

    // The output is read before this call adds anything to the ring: a sample that
    // lands at (outputIndex - N) leaves exactly N calls after the input it came from.
    const int readIndex = (outputIndex - fftSize) & outputMask;
    for (int c = 0; c < n; ++c)
    {
        inputRing[c][inputIndex] = inputRing[c][inputIndex + fftSize] = limitInput (input[c]);
        output[c] = outputRing[c][readIndex];
    }

    inputIndex = (inputIndex + 1) & inputMask;
    outputIndex = (outputIndex + 1) & outputMask;

    // "At least" rather than "equal": a ratio drop shortens the hop, and a counter
    // already past the new hop must still fire instead of freezing the analysis.
    const bool analyse = ++analysisCounter >= analysisHop;
    const bool synthesiseNow = ++synthesisCounter >= synthesisHop;
    if (analyse || synthesiseNow)
        runHops (analyse, synthesiseNow);
}

void VocoderVoice::joinChannels (int n)
{
    // A channel that joins keeps what it measured while it was last in use; above the bins
    // measured now, that would linger in the envelope.
    for (int c = numChannels; c < n; ++c)
        std::fill (magnitude[c] + measuredBins (keepBins), magnitude[c] + halfSize, 0.0f);
}

void VocoderVoice::runHops (bool analyse, bool synthesiseNow)
{
    // Only the spectral work does arithmetic that could meet denormals; the calls in between
    // only move samples.
    const ScopedFlushDenormals noDenormals;
    const int n = numChannels;

    if (analyse)
    {
        analysisCounter = 0;
        for (int c = 0; c < n; ++c)
        {
            buildAnalysisFrame (c);
            transform->forward (frame[c]);
        }
        measureSpectrum();
        for (int c = 0; c < n; ++c)
            updatePhases (c);

        if (timbreRatio != 1.0f)
        {
            shiftEnvelope();
            appliedTimbreRatio = timbreRatio;
        }
        else
        {
            appliedTimbreRatio = 1.0f;
        }
    }

    if (synthesiseNow)
    {
        synthesisCounter = 0;
        for (int c = 0; c < n; ++c)
            synthesise (c);
        for (int c = 0; c < n; ++c)
            overlapAdd (c);
        updateGeometry();
    }
}

void VocoderVoice::updateGeometry()
{
    if (currentRatio == targetRatio)
        return;

    const float r = targetRatio;
    currentRatio = r;
    const int n = fftSize;
    const float hopFactor = 1.0f / overlap;
    const int oldLength = synthesisLength;
    const int oldKeepBins = keepBins;

    if (r >= 1.0f)
    {
        const float inverse = 1.0f / r;
        analysisHop = (int) ((float) n * hopFactor);
        synthesisLength = (int) ((float) n * inverse);
        if (synthesisLength < 251)
            synthesisLength = 250;
        synthesisHop = (int) ((float) synthesisLength * hopFactor);
        overlapLength = synthesisLength - synthesisHop;
        keepBins = (int) ((float) halfSize * inverse);
    }
    else
    {
        int stretched = (int) (r * (float) n);
        if (stretched < 251)
            stretched = 250;
        analysisHop = (int) ((float) stretched * hopFactor);
        synthesisLength = n;
        synthesisHop = (int) ((float) n * hopFactor);
        overlapLength = n - synthesisHop;
        keepBins = (int) ((float) halfSize * r);
    }

    // Bins the analysis stops measuring are read by the envelope all the same: clear them, as
    // reset leaves them, so no earlier analysis (a loud burst, a lower ratio) lingers there.
    const int oldMeasured = measuredBins (oldKeepBins);
    const int newMeasured = measuredBins (keepBins);
    for (int c = 0; c < numChannels; ++c)
        for (int k = newMeasured; k < oldMeasured; ++k)
            magnitude[c][k] = 0.0f;

    // Whatever the old frames left beyond the new frame length (or the stretch of ring
    // the new, longer frame now overwrites) starts from silence.
    const int base = outputIndex - n;
    const int from = std::min (oldLength, synthesisLength);
    const int to = std::max (oldLength, synthesisLength);
    for (int c = 0; c < numChannels; ++c)
        for (int j = from; j < to; ++j)
            outputRing[c][(base + j) & outputMask] = 0.0f;

    if (synthesisLength != oldLength)
        fillSynthesisWindow();
}

void VocoderVoice::fillOnsetThresholds (int corner)
{
    corner = std::min (corner, halfSize - 1);
    if (corner >= 1)
    {
        const float fall = onsetThresholdLow - onsetThresholdHigh;
        for (int k = 0; k < corner; ++k)
            onsetThreshold[k] = onsetThresholdLow - fall * (float) k / (float) corner;
        std::fill (onsetThreshold + corner, onsetThreshold + halfSize, onsetThresholdHigh);
    }
    else
    {
        std::fill (onsetThreshold, onsetThreshold + halfSize, onsetThresholdHigh);
    }
}

void VocoderVoice::setOnsetThresholds (float low, float high, float cornerHz)
{
    onsetThresholdLow = low;
    onsetThresholdHigh = high;
    fillOnsetThresholds ((int) (cornerHz * rateFactor * (float) fftSize / sampleRate));
}

void VocoderVoice::setBandWeights (float lowHz, float highHz)
{
    const float binsPerHz = (float) fftSize / sampleRate;
    const int lo = std::clamp ((int) (lowHz * binsPerHz), 0, halfSize);
    const int hi = std::clamp ((int) (highHz * binsPerHz), lo, halfSize);

    std::fill (bandWeight, bandWeight + lo, 1.0f);
    if (hi > lo)
    {
        const float step = (float) pi / (float) (hi - lo);
        float angle = 0.0f;
        for (int k = lo; k < hi; ++k, angle += step)
            bandWeight[k] = 0.5f + 0.5f * (float) PortableMath::cosine (angle);
    }
    std::fill (bandWeight + hi, bandWeight + halfSize, 0.0f);
}

void VocoderVoice::fillEnvelopeCoefficients()
{
    const float step = 0.65f / (float) halfSize;
    float y = 0.2f;
    for (int k = 0; k < halfSize; ++k, y += step)
        envelopeCoefficient[k] = (float) PortableMath::exponential (-1.5707964f * y);
}

void VocoderVoice::fillWindow (float* destination, int length)
{
    // The cosine and the difference in double, rounded once to float before the root,
    // so window[0] is exactly 0 and window[length / 2] exactly 1. The cosine is our own,
    // so the window has the same bits on every platform.
    for (int i = 0; i < length; ++i)
    {
        const double c = PortableMath::cosine (2.0 * pi * (double) i / (double) length);
        destination[i] = std::sqrt ((float) (0.5 - 0.5 * c));
    }
}

void VocoderVoice::clearSignal()
{
    for (int c = 0; c < numChannels; ++c)
    {
        std::fill (inputRing[c], inputRing[c] + 2 * fftSize, 0.0f);
        std::fill (outputRing[c], outputRing[c] + outputRingSize, 0.0f);
    }
    std::fill (ratioHistory, ratioHistory + fftSize, targetRatio);
    lastRecordedRatio = targetRatio;
    steadyHistory = fftSize;
}

void VocoderVoice::setNumChannels (int n)
{
    numChannels = n;
}
