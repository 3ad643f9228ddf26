#include "AllocationCounter.h"
#include "Signals.h"
#include "VocoderVoice.h"
#include "VoiceSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
 #define MARROWTIDE_HAS_SSE_TEST 1
#else
 #define MARROWTIDE_HAS_SSE_TEST 0
#endif

using namespace signals;
using namespace voicetest;

namespace
{
    // Transform length, sample rate and the engine's rate factor for that rate's band.
    struct Rate { int n; float sampleRate; float rateFactor; };

    constexpr Rate rates44k[] = { { 2048, 44100.0f, 1.0f },
                                  { 4096, 88200.0f, 88200.0f / 64000.0f },
                                  { 8192, 176400.0f, 176400.0f / 96000.0f } };
    constexpr Rate rates48k[] = { { 2048, 48000.0f, 48000.0f / 44100.0f },
                                  { 4096, 96000.0f, 96000.0f / 64000.0f },
                                  { 8192, 192000.0f, 192000.0f / 96000.0f } };

    std::unique_ptr<VocoderVoice> makeVoice (const Rate& r)
    {
        return std::make_unique<VocoderVoice> (r.n, r.rateFactor, r.sampleRate);
    }

    std::unique_ptr<VocoderVoice> makeVoice (int n)
    {
        for (const auto& r : rates44k)
            if (r.n == n)
                return makeVoice (r);
        return nullptr;
    }

    // Feeds the signal (mono) until a synthesis has just run; t counts the calls.
    void runToNextSynthesis (VocoderVoice& voice, const std::vector<float>& signal, int& t)
    {
        do
        {
            const float in[2] = { signal[(size_t) t++ % signal.size()], 0.0f };
            float out[2] {};
            voice.processFrame (in, out, 1);
        } while (voice.synthesisCounter != 0);
    }

    struct Geometry { int analysisHop, synthesisLength, synthesisHop, overlapLength, keepBins; };

    void expectGeometry (const VocoderVoice& v, const Geometry& g)
    {
        EXPECT_EQ (v.analysisHop, g.analysisHop);
        EXPECT_EQ (v.synthesisLength, g.synthesisLength);
        EXPECT_EQ (v.synthesisHop, g.synthesisHop);
        EXPECT_EQ (v.overlapLength, g.overlapLength);
        EXPECT_EQ (v.keepBins, g.keepBins);
    }
}

// Never given a ratio, the voice runs at ratio 1: every sample leaves exactly N calls after it
// entered, scaled by 1.04 (0.26 / N synthesis gain, times N from the inverse transform, times
// the sum 4 of eight Hann windows). The run is long enough (300 analyses) for the counts of
// steady bins to pass 254/255, where the phasors are renormalised.
// Measured on 0.5-amplitude inputs: at most 8.3e-8 before call N; after it, at most 3e-7 from
// 1.04 x the input on the noise channel and 4.1e-5 (-82 dB) on the sine channel. The sine's
// spectrum is nearly empty away from its peak, and the near-empty bins' unit phasors are
// short of length 1; the renormalisation at count 254 brings them back to full length, so
// for a while that rounding floor comes out at its full level of about 1e-5 per bin.
TEST (VocoderVoice, RatioOneIsAnNSampleDelayWithGain104)
{
    for (const auto& rate : rates48k)
    {
        SCOPED_TRACE (rate.n);
        auto voice = makeVoice (rate);
        ASSERT_EQ (voice->targetRatio, 1.0f);
        ASSERT_EQ (voice->timbreRatio, 1.0f);

        const int n = rate.n;
        const int length = 300 * (n / 8) + n;
        Stereo in;
        in.channel[0] = noise (length, 7u, 0.5f);
        in.channel[1] = sine (441.0, rate.sampleRate, length, 0.5);
        const auto out = run (*voice, in, 2);

        const float tolerance[2] = { 2e-6f, 1e-4f };
        for (int c = 0; c < 2; ++c)
        {
            SCOPED_TRACE (c == 0 ? "noise" : "sine");
            for (int t = 0; t < n; ++t)
                ASSERT_LE (std::abs (out.channel[c][(size_t) t]), 1e-6f) << "call " << t;
            for (int t = n; t < length; ++t)
                ASSERT_NEAR (out.channel[c][(size_t) t], 1.04f * in.channel[c][(size_t) (t - n)], tolerance[c]) << "call " << t;
        }
    }
}

// An octave up or down of a steady 0.5-amplitude sine: the frequency from zero crossings,
// the amplitude from the RMS once the voice has settled. Measured: within 0.01 cent at every
// length; the amplitude -0.21 / -0.18 dB at N = 2048, -1.14 dB (up) and -0.5 dB (down) at 4096
// and 8192. Above ratio 1 each analysis feeds two or more syntheses, and a bin's output phase
// keeps the relative phase it had at its last onset, while the sine was still entering the
// frame; how much the main-lobe bins then cancel depends on where the sine sits between bins,
// hence the wider bound for the longer transforms.
TEST (VocoderVoice, OctaveShiftsMoveASineAndKeepItsAmplitude)
{
    struct Case { int n; float ratio; double inHz; double levelToleranceDb; };
    const Case cases[] = {
        { 2048, 2.0f, 441.0, 1.0 }, { 2048, 0.5f, 882.0, 1.0 },
        { 4096, 2.0f, 441.0, 1.5 }, { 4096, 0.5f, 882.0, 1.0 },
        { 8192, 2.0f, 441.0, 1.5 }, { 8192, 0.5f, 882.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "N " << c.n << " ratio " << c.ratio);
        auto voice = makeVoice (c.n);
        const double fs = voice->sampleRate;
        voice->setRatios (c.ratio, 1.0f);
        const int length = 6 * c.n + (int) fs;
        const auto out = runMono (*voice, sine (c.inHz, fs, length, 0.5));

        const int from = 6 * c.n;
        const double expectedHz = c.inHz * c.ratio;
        EXPECT_NEAR (cents (zeroCrossingFrequency (out, from, length, fs), expectedHz), 0.0, 1.0);
        const double amplitude = rms (out, from, length) * std::sqrt (2.0);
        EXPECT_NEAR (20.0 * std::log10 (amplitude / 0.5), 0.0, c.levelToleranceDb);

        // Above ratio 1 the later positions of a synthesis frame carry more recent input,
        // so sound comes out before the N-th call.
        if (c.ratio > 1.0f)
        {
            const auto first = std::find_if (out.begin(), out.end(), [] (float y) { return std::abs (y) > 1e-3f; });
            EXPECT_LT (first - out.begin(), c.n);
        }
    }
}

// The tables built at construction, at every rate the engine uses: the onset thresholds fall
// from 1.5 to 1.3 at the same corner bin across a rate band, the window is a square-root Hann
// window (power-complementary at half a frame), the envelope coefficients run from about 0.730
// down to about 0.263, and the band weights fall from 1 at 500 Hz to 0 at 800 Hz.
TEST (VocoderVoice, ConstructionTables)
{
    struct Case { Rate rate; int cornerBin; };
    const Case cases[] = {
        { rates44k[0], 18 }, { rates48k[0], 18 },
        { rates44k[1], 25 }, { rates48k[1], 25 },
        { rates44k[2], 34 }, { rates48k[2], 34 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "N " << c.rate.n << " at " << c.rate.sampleRate);
        auto voice = makeVoice (c.rate);
        const int n = c.rate.n, half = n / 2;

        EXPECT_EQ (voice->onsetThreshold[0], 1.5f);
        EXPECT_GT (voice->onsetThreshold[c.cornerBin - 1], 1.3f);
        for (int k = 1; k < c.cornerBin; ++k)
            ASSERT_LT (voice->onsetThreshold[k], voice->onsetThreshold[k - 1]) << k;
        for (int k = c.cornerBin; k < half; ++k)
            ASSERT_EQ (voice->onsetThreshold[k], 1.3f) << k;

        EXPECT_EQ (voice->window[0], 0.0f);
        EXPECT_EQ (voice->window[half], 1.0f);
        for (int i = 0; i < half; ++i)
        {
            const float a = voice->window[i], b = voice->window[i + half];
            ASSERT_NEAR (a * a + b * b, 1.0f, 1e-6f) << i;
            ASSERT_NEAR (voice->window[i], voice->window[(n - i) & (n - 1)], 1e-7f) << i;
        }

        EXPECT_NEAR (voice->envelopeCoefficient[0], 0.730f, 5e-4f);
        EXPECT_NEAR (voice->envelopeCoefficient[half - 1], 0.263f, 1e-3f);
        for (int k = 1; k < half; ++k)
            ASSERT_LT (voice->envelopeCoefficient[k], voice->envelopeCoefficient[k - 1]) << k;

        const float binsPerHz = (float) n / c.rate.sampleRate;
        const int lo = (int) (500.0f * binsPerHz), hi = (int) (800.0f * binsPerHz);
        for (int k = 0; k < half; ++k)
        {
            const float w = voice->bandWeight[k];
            if (k <= lo)
                ASSERT_EQ (w, 1.0f) << k;
            else if (k >= hi)
                ASSERT_EQ (w, 0.0f) << k;
            else
                ASSERT_TRUE (w < voice->bandWeight[k - 1] && w > 0.0f) << k;
        }
    }
}

// The geometry follows a new ratio only at the end of the next synthesis.
TEST (VocoderVoice, GeometryRowsForEachRatio)
{
    struct Case { int n; float ratio; Geometry geometry; };
    const Case cases[] = {
        { 2048, 1.0f,             { 256, 2048, 256, 1792, 1024 } },
        { 2048, 2.0f,             { 256, 1024, 128, 896, 512 } },
        { 2048, 0.5f,             { 128, 2048, 256, 1792, 512 } },
        { 2048, 96.0f,            { 256, 250, 31, 219, 10 } },
        { 2048, 1.0f / 128.0f,    { 31, 2048, 256, 1792, 8 } },
        { 2048, 1e-10f,           { 31, 2048, 256, 1792, 0 } },
        { 4096, 2.0f,             { 512, 2048, 256, 1792, 1024 } },
        { 4096, 96.0f,            { 512, 250, 31, 219, 21 } },
        { 8192, 0.5f,             { 512, 8192, 1024, 7168, 2048 } },
        { 8192, 1.0f / 128.0f,    { 31, 8192, 1024, 7168, 32 } },
        { 8192, 96.0f,            { 1024, 250, 31, 219, 42 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "N " << c.n << " ratio " << c.ratio);
        auto voice = makeVoice (c.n);
        voice->setRatios (c.ratio, 1.0f);

        const auto in = noise (c.n, 3u, 0.3f);
        int t = 0;
        for (; t < c.n / 8 - 1; ++t)
        {
            const float x[2] = { in[(size_t) t], 0.0f };
            float y[2] {};
            voice->processFrame (x, y, 1);
        }
        EXPECT_EQ (voice->currentRatio, 1.0f);
        expectGeometry (*voice, { c.n / 8, c.n, c.n / 8, c.n - c.n / 8, c.n / 2 });

        runToNextSynthesis (*voice, in, t);
        EXPECT_EQ (t, c.n / 8);
        EXPECT_EQ (voice->currentRatio, c.ratio);
        expectGeometry (*voice, c.geometry);
    }
}

// When the synthesis frame grows, the ring entries the old, shorter frames never reached
// still hold samples output a lap of the ring ago; they are zeroed before the longer frames
// add into them.
TEST (VocoderVoice, RatioChangeZeroesTheRingBetweenTheFrameLengths)
{
    struct Case { const char* name; float from, to; Geometry after; int zeroFrom, zeroTo; };
    const Case cases[] = {
        { "2 to 1",          2.0f,  1.0f,  { 256, 2048, 256, 1792, 1024 }, 1024, 2048 },
        { "1.05 to 0.95",    1.05f, 0.95f, { 243, 2048, 256, 1792, 972 },  1950, 2048 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto voice = makeVoice (2048);
        const int n = 2048;
        const auto in = noise (8 * n, 11u, 0.5f);
        Stereo stereo;
        stereo.channel[0] = in;
        stereo.channel[1] = noise (8 * n, 12u, 0.5f);

        voice->setRatios (c.from, 1.0f);
        int t = 0;
        while (t < 6 * n || voice->synthesisCounter != 0)
        {
            const float x[2] = { stereo.channel[0][(size_t) t], stereo.channel[1][(size_t) t] };
            float y[2] {};
            voice->processFrame (x, y, 2);
            ++t;
        }
        ASSERT_EQ (voice->currentRatio, c.from);

        voice->setRatios (c.to, 1.0f);
        std::vector<float> before[2];
        for (;;)
        {
            for (int ch = 0; ch < 2; ++ch)
                before[ch].assign (voice->outputRing[ch], voice->outputRing[ch] + 2 * n);
            const float x[2] = { stereo.channel[0][(size_t) t], stereo.channel[1][(size_t) t] };
            float y[2] {};
            voice->processFrame (x, y, 2);
            ++t;
            if (voice->synthesisCounter == 0)
                break;
        }

        EXPECT_EQ (voice->currentRatio, c.to);
        expectGeometry (*voice, c.after);
        const int base = voice->outputIndex - n;
        for (int ch = 0; ch < 2; ++ch)
        {
            int stale = 0;
            for (int j = c.zeroFrom; j < c.zeroTo; ++j)
            {
                const int slot = (base + j) & (2 * n - 1);
                stale += before[ch][(size_t) slot] != 0.0f ? 1 : 0;
                ASSERT_EQ (voice->outputRing[ch][slot], 0.0f) << "channel " << ch << " entry " << j;
            }
            EXPECT_GT (stale, 0) << "nothing stale to zero: the case shows nothing";
        }
    }
}

// Below ratio 1 too, a synthesis position whose recorded ratio would read past the frame
// (i x ratio >= N) adds nothing in the overlapped part and stores 0 in the rest. Here the
// ratio visits 1.5 for 100 calls and is back at 0.5 before the next synthesis, so the
// geometry stays and only the recorded ratios differ: the next synthesis meets them in its
// stored part, the one after in its overlapped part.
TEST (VocoderVoice, RecordedRatiosPastTheFrameAddNothingBelowRatioOne)
{
    const int n = 2048;
    auto voice = makeVoice (n);
    const auto in = noise (8 * n, 61u, 0.5f);
    int t = 0;
    auto step = [&]
    {
        const float x[2] = { in[(size_t) t++], 0.0f };
        float y[2];
        voice->processFrame (x, y, 1);
    };

    voice->setRatios (0.5f, 1.0f);
    while (t < 4 * n || voice->synthesisCounter != 0)
        step();
    for (int k = 0; k < 100; ++k)
    {
        voice->setRatios (1.5f, 1.0f);
        step();
    }
    voice->setRatios (0.5f, 1.0f);

    struct Expected { int skippedOverlapped, skippedStored; };
    for (const Expected expected : { Expected { 0, 100 }, Expected { 100, 0 } })
    {
        std::vector<float> before;
        for (;;)
        {
            before.assign (voice->outputRing[0], voice->outputRing[0] + 2 * n);
            step();
            if (voice->synthesisCounter == 0)
                break;
        }
        ASSERT_EQ (voice->currentRatio, 0.5f);
        ASSERT_EQ (voice->synthesisLength, n);

        const int base = voice->outputIndex - n;
        const int historyStart = voice->inputIndex - n;
        int skippedOverlapped = 0, skippedStored = 0, stored = 0;
        for (int i = 0; i < n; ++i)
        {
            const float ratio = voice->ratioHistory[(historyStart + i) & (n - 1)];
            const float now = voice->outputRing[0][(base + i) & (2 * n - 1)];
            const float was = before[(size_t) ((base + i) & (2 * n - 1))];
            if ((float) i * ratio < (float) n)
                stored += i >= voice->overlapLength && now != 0.0f ? 1 : 0;
            else if (i < voice->overlapLength)
            {
                ++skippedOverlapped;
                ASSERT_EQ (now, was) << "position " << i;
            }
            else
            {
                ++skippedStored;
                ASSERT_EQ (now, 0.0f) << "position " << i;
            }
        }
        EXPECT_EQ (skippedOverlapped, expected.skippedOverlapped);
        EXPECT_EQ (skippedStored, expected.skippedStored);
        EXPECT_GT (stored, 0);
    }
}

TEST (VocoderVoice, SetRatiosHoldsTheLimits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* name; float pitch, timbre, expectedPitch, expectedTimbre; };
    const Case cases[] = {
        { "pitch 0 becomes the floor",         0.0f,    1.0f,  1e-10f, 1.0f },
        { "negative pitch becomes the floor",  -2.0f,   1.0f,  1e-10f, 1.0f },
        { "NaN pitch becomes the floor",       nan,     1.0f,  1e-10f, 1.0f },
        { "pitch 500 becomes 96",              500.0f,  1.0f,  96.0f,  1.0f },
        { "pitch inside the range is kept",    1.5f,    1.0f,  1.5f,   1.0f },
        { "negative timbre becomes 0.001",     1.0f,    -1.0f, 1.0f,   0.001f },
        { "timbre 0 stays 0",                  1.0f,    0.0f,  1.0f,   0.0f },
        { "large timbre is kept",              1.0f,    30.0f, 1.0f,   30.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto voice = makeVoice (2048);
        voice->setRatios (c.pitch, c.timbre);
        EXPECT_EQ (voice->targetRatio, c.expectedPitch);
        EXPECT_EQ (voice->timbreRatio, c.expectedTimbre);
        // Nothing else moves until the next call records the ratio and a synthesis applies it.
        EXPECT_EQ (voice->currentRatio, 1.0f);
        EXPECT_EQ (voice->ratioHistory[0], 1.0f);
        expectGeometry (*voice, { 256, 2048, 256, 1792, 1024 });
    }
}

// With one channel, channel 1's buffers and output slot are left alone, and channel 0 comes
// out the same as each channel of a stereo voice fed the same signal twice (the onset test
// then sees twice the magnitudes, so the same growth).
TEST (VocoderVoice, OneChannelLeavesChannelOneAlone)
{
    struct Case { float pitch, timbre; };
    const Case cases[] = { { 1.0f, 1.0f }, { 2.0f, 1.0f }, { 0.5f, 1.5f }, { 1.5f, 0.7f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pitch " << c.pitch << " timbre " << c.timbre);
        const int n = 2048;
        auto mono = makeVoice (n);
        auto stereo = makeVoice (n);
        mono->setRatios (c.pitch, c.timbre);
        stereo->setRatios (c.pitch, c.timbre);

        const float marker = 0.125f;
        float* channelOne[] = { mono->inputRing[1], mono->outputRing[1], mono->frame[1], mono->magnitude[1],
                                mono->phaseStep[1], mono->shiftedMagnitude[1], mono->previousPhasor[1] };
        const int lengths[] = { n, 2 * n, n + 1, n / 2 + 1, n, n / 2 + 1, n };
        for (int b = 0; b < 7; ++b)
            std::fill (channelOne[b], channelOne[b] + lengths[b], marker);

        const auto in = noise (6 * n, 21u, 0.5f);
        for (int t = 0; t < 6 * n; ++t)
        {
            const float monoIn[2] = { in[(size_t) t], 99.0f };
            float monoOut[2] = { 0.0f, -7.0f };
            mono->processFrame (monoIn, monoOut, 1);
            ASSERT_EQ (monoOut[1], -7.0f) << "call " << t;

            const float stereoIn[2] = { in[(size_t) t], in[(size_t) t] };
            float stereoOut[2] {};
            stereo->processFrame (stereoIn, stereoOut, 2);
            ASSERT_NEAR (monoOut[0], stereoOut[0], 1e-5f) << "call " << t;
            ASSERT_EQ (stereoOut[0], stereoOut[1]) << "call " << t;
        }
        EXPECT_EQ (mono->numChannels, 1);

        for (int b = 0; b < 7; ++b)
            for (int i = 0; i < lengths[b]; ++i)
                ASSERT_EQ (channelOne[b][i], marker) << "buffer " << b << " entry " << i;
    }
}

// Channel 1's buffers exist from construction but a mono voice never writes them. When the
// same voice is later given two channels, its steady bins carry their counts over and the
// synthesis continues channel 1's output phasors: they must hold something defined, not what
// the heap held. The voice is built over a heap that hands out NaN-filled blocks.
TEST (VocoderVoice, MonoVoiceTurningStereoReadsNothingUnset)
{
    if (! allocations::available())
        GTEST_SKIP() << "filling the heap needs glibc or a sanitizer's heap";

    const int n = 2048;
    std::unique_ptr<VocoderVoice> voice;
    {
        const allocations::ScopedNaNFill nanHeap;
        voice = makeVoice (n);
    }
    const double fs = voice->sampleRate;
    const int switchAt = 3 * n, length = 8 * n;
    Stereo in;
    in.channel[0] = sine (441.0, fs, length, 0.5);
    in.channel[1] = sine (1000.0, fs, length, 0.5);

    for (int t = 0; t < length; ++t)
    {
        const float x[2] = { in.channel[0][(size_t) t], in.channel[1][(size_t) t] };
        float y[2] {};
        const int channels = t < switchAt ? 1 : 2;
        voice->processFrame (x, y, channels);
        for (int c = 0; c < channels; ++c)
            ASSERT_TRUE (std::isfinite (y[c])) << "channel " << c << " call " << t;
        // Once the switch has passed through the delay, channel 1 carries its own input.
        if (t >= switchAt + 2 * n)
            ASSERT_NEAR (y[1], 1.04f * in.channel[1][(size_t) (t - n)], 1e-4f) << "call " << t;
    }
}

// reset() in mid-stream keeps the ring positions; at ratio 1 the next N outputs are silent
// and then carry exactly the input that followed the reset.
TEST (VocoderVoice, ResetInMidStreamRestartsFromSilence)
{
    for (int n : { 2048, 4096 })
    {
        SCOPED_TRACE (n);
        auto voice = makeVoice (n);
        Stereo before;
        before.channel[0] = noise (3 * n + 77, 31u, 0.5f);
        before.channel[1] = noise (3 * n + 77, 32u, 0.5f);
        run (*voice, before, 2);

        const int inputIndex = voice->inputIndex, outputIndex = voice->outputIndex;
        voice->reset();
        EXPECT_EQ (voice->inputIndex, inputIndex);
        EXPECT_EQ (voice->outputIndex, outputIndex);
        EXPECT_EQ (voice->analysisCounter, 0);
        EXPECT_EQ (voice->synthesisCounter, 0);

        Stereo after;
        after.channel[0] = noise (4 * n, 33u, 0.5f);
        after.channel[1] = sine (1000.0, voice->sampleRate, 4 * n, 0.5);
        const auto out = run (*voice, after, 2);
        for (int c = 0; c < 2; ++c)
        {
            for (int t = 0; t < n; ++t)
                ASSERT_LE (std::abs (out.channel[c][(size_t) t]), 1e-6f) << "channel " << c << " call " << t;
            for (int t = n; t < 4 * n; ++t)
                ASSERT_NEAR (out.channel[c][(size_t) t], 1.04f * after.channel[c][(size_t) (t - n)], 1e-5f)
                    << "channel " << c << " call " << t;
        }
    }
}

// Onsets are decided per bin: a steady sine's bin counts 1 .. 254 and round again (255 is
// turned back into 1 within the analysis that reaches it), while a second sine entering at
// another bin restarts that bin's count, and only that bin's, from 0.
TEST (VocoderVoice, OnsetRestartsOnlyTheBinsThatGrew)
{
    const int n = 2048, steadyBin = 40, newBin = 200;
    auto voice = makeVoice (n);
    const double fs = voice->sampleRate;
    const int enters = 8 * n, length = enters + 270 * 256;
    const auto a = sine (steadyBin * fs / n, fs, length, 0.3);
    const auto b = sine (newBin * fs / n, fs, length, 0.3);

    int steadyOnsets = 0, newOnsets = 0, highestCount = 0;
    for (int t = 0; t < length; ++t)
    {
        const float x[2] = { a[(size_t) t] + (t >= enters ? b[(size_t) t] : 0.0f), 0.0f };
        float y[2];
        voice->processFrame (x, y, 1);
        if (voice->analysisCounter != 0 || t < 2 * n)
            continue;
        const int steady = voice->stableCount[steadyBin];
        steadyOnsets += steady == 0 ? 1 : 0;
        highestCount = std::max (highestCount, steady);
        if (t >= enters && t < enters + n)
            newOnsets += voice->stableCount[newBin] == 0 ? 1 : 0;
    }
    EXPECT_EQ (steadyOnsets, 0);
    EXPECT_EQ (highestCount, 254);
    EXPECT_GE (newOnsets, 1);
    EXPECT_NE (voice->stableCount[newBin], 0); // settled again by the end
}

// Dropping the ratio from 0.9 (analysis hop 230) to 0.5 (hop 128) at a synthesis where the
// analysis counter already stands above 128: the counter must still fire, and the output
// must move to the new pitch instead of repeating the last spectrum.
TEST (VocoderVoice, RatioDropDoesNotFreezeTheAnalysis)
{
    const int n = 2048;
    auto voice = makeVoice (n);
    const double fs = voice->sampleRate;
    const auto in = sine (882.0, fs, 16 * n, 0.5);
    std::vector<float> out;
    int t = 0;
    auto step = [&]
    {
        const float x[2] = { in[(size_t) t++], 0.0f };
        float y[2] {};
        voice->processFrame (x, y, 1);
        out.push_back (y[0]);
    };

    voice->setRatios (0.9f, 1.0f);
    while (t < 4 * n || voice->synthesisCounter != 0)
        step();
    ASSERT_EQ (voice->analysisHop, 230);

    // Wait for the synthesis after which the counter will stand above 128 when the next
    // synthesis (the one that applies the new ratio) ends.
    while (voice->synthesisCounter != 0 || (voice->analysisCounter + voice->synthesisHop) % voice->analysisHop <= 128)
        step();
    voice->setRatios (0.5f, 1.0f);
    do
        step();
    while (voice->synthesisCounter != 0);
    ASSERT_EQ (voice->analysisHop, 128);
    ASSERT_GT (voice->analysisCounter, 128);

    int analyses = 0;
    const int start = t;
    while (t < start + 6 * n)
    {
        step();
        analyses += voice->analysisCounter == 0 ? 1 : 0;
    }
    EXPECT_GE (analyses, 6 * n / 128 - 1);
    EXPECT_NEAR (cents (zeroCrossingFrequency (out, t - 2 * n, t, fs), 441.0), 0.0, 1.0);
}

namespace
{
    // Harmonics of f0 up to 8 kHz, on a flat floor with one formant: a Gaussian bump at formantHz.
    std::vector<float> voiced (int length, double f0, double formantHz, double fs)
    {
        std::vector<double> sum ((size_t) length, 0.0);
        std::mt19937 rng (5u);
        std::uniform_real_distribution<double> phase (0.0, twoPi);
        for (int h = 1; h * f0 < 8000.0; ++h)
        {
            const double d = (h * f0 - formantHz) / 300.0;
            const double amplitude = 0.02 * (0.1 + std::exp (-0.5 * d * d));
            const double p = phase (rng);
            for (int i = 0; i < length; ++i)
                sum[(size_t) i] += amplitude * std::sin (twoPi * h * f0 * i / fs + p);
        }
        return std::vector<float> (sum.begin(), sum.end());
    }

    // The envelope's peak: a least-squares parabola through the partials' levels in dB within
    // 500 Hz of the strongest partial.
    double envelopePeakHz (const std::vector<Partial>& partials)
    {
        const auto strongest = *std::max_element (partials.begin(), partials.end(),
                                                  [] (const Partial& a, const Partial& b) { return a.amplitude < b.amplitude; });
        double s[5] {}, t[3] {};
        for (const auto& p : partials)
        {
            const double u = (p.hz - strongest.hz) / 500.0;
            if (std::abs (u) > 1.0)
                continue;
            const double db = 20.0 * std::log10 (p.amplitude);
            double power = 1.0;
            for (int k = 0; k < 5; ++k, power *= u)
            {
                s[k] += power;
                if (k < 3)
                    t[k] += power * db;
            }
        }
        // Normal equations of db = c0 + c1 u + c2 u^2, solved by Cramer's rule.
        auto det = [] (const double m[3][3])
        {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                 - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                 + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        const double m[3][3] = { { s[0], s[1], s[2] }, { s[1], s[2], s[3] }, { s[2], s[3], s[4] } };
        double coefficient[3];
        for (int k = 0; k < 3; ++k)
        {
            double mk[3][3];
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col)
                    mk[r][col] = col == k ? t[r] : m[r][col];
            coefficient[k] = det (mk) / det (m);
        }
        return strongest.hz - 500.0 * coefficient[1] / (2.0 * coefficient[2]);
    }
}

// A 110 Hz harmonic signal with one formant at 1500 Hz. The partials land at h x 110 x pitch
// (within the 6.8 cents that the truncated hops give at ratio 1.5), while the envelope's peak
// lands at 1500 x pitch / timbre: a timbre ratio equal to the pitch ratio keeps the formant in
// place, a timbre ratio of 1 lets it move with the pitch. The smoothed envelope still follows
// the harmonics a little, so the peak moves 82 to 98% of the way (measured worst 3.5% off);
// 5% still tells every shifted case from an unshifted one (20% or more apart).
TEST (VocoderVoice, TimbreRatioMovesTheEnvelopeButNotThePartials)
{
    struct Case { float pitch, timbre; };
    const Case cases[] = {
        { 1.0f, 1.0f }, { 1.0f, 1.25f }, { 1.0f, 0.8f }, { 1.0f, 1.5f },
        { 1.5f, 1.5f }, { 1.5f, 1.0f }, { 0.75f, 1.0f }, { 0.75f, 0.75f },
        { 2.0f, 1.25f }, { 0.5f, 0.8f },
    };
    const double fs = 44100.0, f0 = 110.0, formant = 1500.0;
    const int n = 2048, from = 6 * n, length = from + Spectrum::size;
    const auto in = voiced (length, f0, formant, fs);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pitch " << c.pitch << " timbre " << c.timbre);
        auto voice = makeVoice (n);
        voice->setRatios (c.pitch, c.timbre);
        const auto spectrum = spectrumOf (runMono (*voice, in), from, fs);

        const double shiftedF0 = f0 * c.pitch;
        std::vector<Partial> partials;
        for (int h = 1; h * shiftedF0 < 3500.0; ++h)
        {
            partials.push_back (partialNear (spectrum, h * shiftedF0, 0.015));
            ASSERT_NEAR (cents (partials.back().hz, h * shiftedF0), 0.0, 10.0) << "harmonic " << h;
        }
        const double expected = formant * c.pitch / c.timbre;
        EXPECT_NEAR (envelopePeakHz (partials) / expected, 1.0, 0.05);
    }
}

// keepBins 0 (a ratio below 1 / (N/2)) silences every later frame, and at ratio 96 most of each
// synthesis frame lies past the spectrum's end (pos >= N): those outputs add nothing.
TEST (VocoderVoice, ExtremeRatiosStayFinite)
{
    struct Case { float ratio; bool fallsSilent; };
    const Case cases[] = { { 1e-10f, true }, { 1.0f / 2048.0f, true }, { 96.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);
        const int n = 2048;
        auto voice = makeVoice (n);
        voice->setRatios (c.ratio, 1.0f);
        const auto out = runMono (*voice, noise (5 * n, 41u, 0.5f));
        for (float y : out)
            ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 4.0f);
        if (c.fallsSilent)
        {
            for (int t = 3 * n; t < 5 * n; ++t)
                ASSERT_EQ (out[(size_t) t], 0.0f) << "call " << t;
        }
        else
        {
            // Only the 10 lowest bins are kept and only the first 22 of each 250-sample
            // frame's positions read inside the frame, so little comes out, but not nothing.
            EXPECT_GT (rms (out, 3 * n, 5 * n), 1e-4);
        }
    }
}

// processFrame runs on the audio thread: every buffer is taken at construction.
TEST (VocoderVoice, ProcessFrameAllocatesNothing)
{
    if (! allocations::available())
        GTEST_SKIP() << "allocation counting needs glibc or a sanitizer's heap";

    struct Case { float pitch, timbre; };
    const Case cases[] = { { 1.0f, 1.0f }, { 2.0f, 1.3f }, { 0.5f, 0.7f }, { 96.0f, 1.0f } };
    auto voice = makeVoice (2048);
    const auto in = noise (4096, 51u, 0.5f);
    for (const auto& c : cases)
    {
        const long before = allocations::count();
        for (int t = 0; t < 4096; ++t)
        {
            voice->setRatios (c.pitch, c.timbre);
            const float x[2] = { in[(size_t) t], -in[(size_t) t] };
            float y[2];
            voice->processFrame (x, y, 2);
        }
        EXPECT_EQ (allocations::count() - before, 0) << "pitch " << c.pitch << " timbre " << c.timbre;
    }
    // The counter itself works: a construction allocates.
    const long before = allocations::count();
    auto other = makeVoice (2048);
    EXPECT_GT (allocations::count() - before, 0);
}

// processFrame sets flush-to-zero and denormals-are-zero for its own work and gives the caller
// back the control register it found.
TEST (VocoderVoice, ProcessFrameRestoresTheControlRegister)
{
#if MARROWTIDE_HAS_SSE_TEST
    auto voice = makeVoice (2048);
    const unsigned int original = _mm_getcsr();
    for (unsigned int found : { original & ~0x8040u, original | 0x8040u })
    {
        _mm_setcsr (found);
        const float x[2] = { 0.25f, 0.0f };
        float y[2];
        for (int t = 0; t < 300; ++t) // includes an analysis and a synthesis
            voice->processFrame (x, y, 1);
        EXPECT_EQ (_mm_getcsr(), found);
    }
    _mm_setcsr (original);
#else
    GTEST_SKIP() << "no SSE control register on this machine";
#endif
}

// A loud burst from the first call, while the frame geometry still measures every bin, then a
// gap of silence and a noise entrance. Once the noise has restarted every bin (an onset in each)
// and the burst has left both rings, nothing of it may remain: the output is the same, bit for
// bit, as that of a voice that never had the burst. Before the mend the bins above the measured
// range kept the burst's magnitudes for good, and from about 1e17 the arithmetic overflowed.
TEST (VocoderVoice, LoudBurstLeavesNoTrace)
{
    struct Case { float amplitude; float timbre; int channels; };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { 1e6f, 1.1892071f, 2 }, { 1e6f, 1.1892071f, 1 }, { 1e6f, 1.0f, 2 },
        { 1e17f, 1.1892071f, 2 }, { std::numeric_limits<float>::max(), 1.1892071f, 2 },
        { inf, 1.1892071f, 1 }, { std::numeric_limits<float>::quiet_NaN(), 1.1892071f, 2 },
    };
    const int n = 2048, burst = 3 * n, noiseAt = burst + 3 * n, length = noiseAt + 6 * n;
    const float pitch = 1.3348398f; // +5 semitones

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "burst " << c.amplitude << " timbre " << c.timbre << " channels " << c.channels);
        Stereo quiet;
        for (int ch = 0; ch < 2; ++ch)
        {
            quiet.channel[ch].assign ((size_t) length, 0.0f);
            const auto tail = noise (length - noiseAt, 61u + (unsigned) ch, 0.5f);
            std::copy (tail.begin(), tail.end(), quiet.channel[ch].begin() + noiseAt);
        }
        Stereo loud = quiet;
        for (int ch = 0; ch < 2; ++ch)
            for (int t = 0; t < burst; ++t)
                loud.channel[ch][(size_t) t] = ((t / 100) % 2 == 0 ? 1.0f : -1.0f) * c.amplitude;

        std::unique_ptr<VocoderVoice> voices[2] = { makeVoice (n), makeVoice (n) };
        for (auto& v : voices)
            v->setRatios (pitch, c.timbre);
        const auto reference = run (*voices[0], quiet, c.channels);
        const auto afterBurst = run (*voices[1], loud, c.channels);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int t = 0; t < length; ++t)
            {
                ASSERT_TRUE (std::isfinite (afterBurst.channel[ch][(size_t) t])) << "call " << t;
                if (t >= noiseAt + 2 * n)
                    ASSERT_EQ (afterBurst.channel[ch][(size_t) t], reference.channel[ch][(size_t) t])
                        << "channel " << ch << " call " << t;
            }
    }
}
