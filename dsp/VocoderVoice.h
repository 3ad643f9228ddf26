#pragma once

#include "HartleyTransform.h"
#include <cstdint>
#include <memory>

/** One phase-vocoder voice for one or two channels.

    Takes one sample frame per processFrame() call and returns one, shifted in
    pitch by a frequency ratio and with its spectral envelope moved by a timbre
    ratio. Square-root Hann window of N samples, eight-fold overlap; at ratio 1
    the voice is a pure N-sample delay with gain 1.04.

    Threads: the constructor, reset() and the destructor run while the engine is
    being prepared or destroyed; setRatios() and processFrame() run on the audio
    thread. Never both at once for the same voice. processFrame() allocates
    nothing: every buffer is taken by the constructor.
*/
class VocoderVoice
{
public:
    VocoderVoice (int fftSize, float rateFactor, float sampleRate);
    ~VocoderVoice();

    VocoderVoice (const VocoderVoice&) = delete;
    VocoderVoice& operator= (const VocoderVoice&) = delete;

    /** Clears the signal state; keeps the ring positions, ratios and geometry. */
    void reset();

    /** Pitch ratio held within 1e-10..96 (NaN becomes 1e-10); a negative timbre
        ratio becomes 0.001. The geometry follows at the end of the next synthesis. */
    void setRatios (float pitchRatio, float timbreRatio);

    /** Reads input[c] and writes output[c] for c < numChannels (1 or 2). Input samples are
        held within +-1e12 and a NaN counts as 0, so no input can overflow the voice. */
    void processFrame (const float* input, float* output, int numChannels);

    // Operations kept for tuning; nothing in the plug-in calls them.
    void setOnsetThresholds (float low, float high, float cornerHz);
    void setBandWeights (float lowHz, float highHz);
    void fillEnvelopeCoefficients();
    static void fillWindow (float* destination, int length);
    void clearSignal();
    void setNumChannels (int n);
    void analyseSpectrum();

    // Spectral steps, called by processFrame().
    void updatePhases (int channel);
    void shiftEnvelope();
    void synthesise (int channel);

    static void* allocateBuffer (int bytes);
    static void freeBuffer (void** slot);

    int32_t fftSize;
    int32_t outputRingSize;  // 2N
    int32_t outputMask;      // 2N - 1
    int32_t inputMask;       // N - 1
    int32_t halfSize;        // N / 2
    float timbreRatio = 1.0f;
    float appliedTimbreRatio = 1.0f;
    int32_t analysisHop = 0;
    float synthesisGain = 0.0f;
    float overlap = 8.0f;
    int32_t inputIndex = 0;
    int32_t outputIndex = 0;
    int32_t analysisCounter = 0;
    int32_t synthesisCounter = 0;
    float sampleRate;
    float currentRatio = 1.0f;
    float targetRatio = 1.0f;
    int32_t synthesisLength = 0;
    int32_t keepBins = 0;
    int32_t synthesisHop = 0;
    int32_t overlapLength = 0;

    // Per-channel buffers exist for both channels whatever numChannels is.
    float* inputRing[2] {};   // 2N: every input is stored at its slot and again N further on, so any
                              // N consecutive inputs are one contiguous span
    float* outputRing[2] {};
    float* frame[2] {};
    float* magnitude[2] {};
    float* phaseStep[2] {};
    float* shiftedMagnitude[2] {};
    float* previousPhasor[2] {};
    float* synthesisPhasor[2] {};
    float* bandWeight = nullptr;
    float* window = nullptr;
    float* previousMagnitudeSum = nullptr;
    float* workspace = nullptr;
    uint8_t* stableCount = nullptr;
    float* ratioHistory = nullptr;
    float* onsetThreshold = nullptr;
    float* envelopeCoefficient = nullptr;

    float onsetThresholdLow = 1.5f;
    float onsetThresholdHigh = 1.3f;
    std::unique_ptr<HartleyTransform> transform;

    // Work tables of the framing, shared by both channels (see VocoderVoiceFraming.cpp).
    int32_t* resampleIndex = nullptr;    // per frame position: trunc(pos), 0 where pos >= N
    float* resampleFraction = nullptr;   // pos - trunc(pos), 0 where pos >= N
    float* resampleKeep = nullptr;       // all bits set where pos < N, else 0
    float* synthesisWindow = nullptr;    // per synthesis position: the window entry it is weighted by
    float lastRecordedRatio = 1.0f;      // the newest ratioHistory entry
    int32_t steadyHistory = 0;           // how many of the newest entries all equal it
    bool resamplingSteady = false;       // the resample tables were made from a steady history
    float resamplingRatio = 0.0f;        // of this ratio
    int32_t resamplingLength = 0;        // over this many positions
    bool resamplingAllKept = false;      // no position of the tables reaches past the frame
    // Work tables of the envelope shift (see VocoderVoiceSpectral.cpp).
    float* envelopeOffset = nullptr;     // per bin: the smoothing pass's e[k] + 1e-10
    float* secondEnvelope = nullptr;     // channel 1's envelope (channel 0's is workspace)
    float* secondEnvelopeOffset = nullptr;
    int32_t* envelopeIndex = nullptr;    // per bin: the envelope entry read below k x timbreRatio
    float* envelopeFraction = nullptr;   // per bin: how far past it
    float* envelopeInside = nullptr;     // per bin: all bits set when the read lies inside the envelope
    float envelopeReadingRatio = 0.0f;   // the timbre ratio the three tables above are for
    int32_t numChannels = 2;
    float rateFactor;

private:
    /** Bins measured at every analysis: keepBins in whole groups of four, at least one group. */
    static int measuredBins (int keep) noexcept { return keep > 4 ? (keep + 3) & ~3 : 4; }

    // Kept out of processFrame, so the calls that only move samples stay short.
   #if defined(__GNUC__)
    __attribute__ ((noinline))
   #elif defined(_MSC_VER)
    __declspec (noinline)
   #endif
    void runHops (bool analyse, bool synthesiseNow);
   #if defined(__GNUC__)
    __attribute__ ((noinline))
   #elif defined(_MSC_VER)
    __declspec (noinline)
   #endif
    void joinChannels (int n);
    void buildAnalysisFrame (int channel);
    void overlapAdd (int channel);
    void fillResampling (int historyStart, int length);
    void fillSynthesisWindow();
    void fillEnvelopeReading();
    void updateGeometry();
    void measureSpectrum();
    void fillOnsetThresholds (int cornerBin);
    void releaseBuffers();
};
