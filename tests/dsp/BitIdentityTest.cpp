// The optimised transform and voice against their first scalar code (tests/dsp/oracle): every
// output sample must have the same bit pattern, not merely be close.

#include "HartleyTransform.h"
#include "ScalarHartley.h"
#include "ScalarVoice.h"
#include "VocoderVoice.h"
#include "VoiceSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace voicetest;

namespace
{
    uint32_t bitsOf (float x)
    {
        uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    // Index of the first entry whose bits differ, or -1.
    int firstDifference (const float* a, const float* b, int length)
    {
        for (int i = 0; i < length; ++i)
            if (bitsOf (a[i]) != bitsOf (b[i]))
                return i;
        return -1;
    }

    // Noise with a few values that take other paths through float arithmetic.
    std::vector<float> awkwardNoise (int length, unsigned seed)
    {
        auto x = signals::noise (length, (unsigned) seed, 1.0f);
        const float specials[] = { 0.0f, -0.0f, 1e-39f, -1e-42f, 3e5f, -7e-20f, 1.0f };
        for (int i = 0; i < length; i += 37)
            x[(size_t) i] = specials[(size_t) (i / 37) % 7];
        return x;
    }
}

// forward, inverse and the bare transform at every length the transform supports.
TEST (BitIdentity, TransformMatchesTheScalarCodeAtEveryLength)
{
    for (int n = 4; n <= 32768; n *= 2)
    {
        SCOPED_TRACE (n);
        const HartleyTransform transform (n);
        const auto input = awkwardNoise (n, (unsigned) n);
        using Step = std::function<void (float*)>;
        const struct { const char* name; Step optimised, scalar; } steps[] = {
            { "forward", [&] (float* x) { transform.forward (x); }, [&] (float* x) { oracle::forward (transform, x); } },
            { "inverse", [&] (float* x) { transform.inverse (x); }, [&] (float* x) { oracle::inverse (transform, x); } },
            { "transformInPlace", [&] (float* x) { transform.transformInPlace (x); },
                                  [&] (float* x) { oracle::transformInPlace (transform, x); } },
        };
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            // One float past each end shows a write outside x[0 .. N - 1].
            std::vector<float> a ((size_t) n + 2, 5.0f), b ((size_t) n + 2, 5.0f);
            std::copy (input.begin(), input.end(), a.begin() + 1);
            std::copy (input.begin(), input.end(), b.begin() + 1);
            step.optimised (a.data() + 1);
            step.scalar (b.data() + 1);
            EXPECT_EQ (firstDifference (a.data(), b.data(), n + 2), -1);
        }
    }
}

namespace
{
    const double semitone = std::pow (2.0, 1.0 / 12.0);

    // Pitch ratio per call t of a run of `length` calls.
    struct RatioPlan { const char* name; std::function<float (int t, int length)> at; };

    const RatioPlan ratioPlans[] = {
        { "+5 semitones", [] (int, int) { return (float) std::pow (semitone, 5.0); } },
        { "-7 semitones", [] (int, int) { return (float) std::pow (semitone, -7.0); } },
        { "ratio 1", [] (int, int) { return 1.0f; } },
        { "sweep 0.7 to 1.6", [] (int t, int length) { return (float) (0.7 + 0.9 * t / length); } },
        { "sweep 2 to 0.5", [] (int t, int length) { return (float) (2.0 - 1.5 * t / length); } },
        // Steps across 1 at odd moments, including one to an extreme and back.
        { "steps across 1", [] (int t, int length)
          {
              const float steps[] = { 1.05f, 0.95f, 1.0f, 1.9f, 0.5f, 96.0f, 0.8f, 1.26f };
              return steps[(size_t) (8 * t / length)];
          } },
    };

    struct VoiceCase { int n; int plan; bool timbre; int channels; };

    // Runs the optimised and the scalar voice side by side over the same calls.
    void expectSameOutput (const VoiceCase& c)
    {
        const float sampleRate = c.n == 2048 ? 48000.0f : (c.n == 4096 ? 96000.0f : 192000.0f);
        const float rateFactor = c.n == 2048 ? 48000.0f / 44100.0f : (c.n == 4096 ? 1.5f : 2.0f);
        VocoderVoice optimised (c.n, rateFactor, sampleRate);
        VocoderVoice scalar (c.n, rateFactor, sampleRate);

        const int length = 10 * c.n;
        const auto left = awkwardNoise (length, 1u);
        const auto right = signals::sine (441.0, sampleRate, length, 0.5);
        const auto& plan = ratioPlans[c.plan];
        for (int t = 0; t < length; ++t)
        {
            const float pitch = plan.at (t, length);
            // The timbre ratio moves as well, so envelope shifts at several ratios are covered.
            const float timbre = c.timbre ? (float) std::pow (semitone, 3.0 + std::sin (t * 1e-4)) : 1.0f;
            optimised.setRatios (pitch, timbre);
            scalar.setRatios (pitch, timbre);
            // Silence for a while shows the paths of near-empty spectra too.
            const bool silent = t > 4 * c.n && t < 5 * c.n;
            const float in[2] = { silent ? 0.0f : left[(size_t) t], silent ? 0.0f : right[(size_t) t] };
            float a[2] = { 0.0f, 0.0f }, b[2] = { 0.0f, 0.0f };
            optimised.processFrame (in, a, c.channels);
            oracle::processFrame (scalar, in, b, c.channels);
            ASSERT_EQ (firstDifference (a, b, 2), -1) << "call " << t << ": " << a[0] << " " << b[0] << ", " << a[1] << " " << b[1];
        }
    }
}

TEST (BitIdentity, VoiceMatchesTheScalarCode)
{
    for (int n : { 2048, 4096, 8192 })
        for (int plan = 0; plan < (int) std::size (ratioPlans); ++plan)
            for (bool timbre : { true, false })
                for (int channels : { 2, 1 })
                {
                    SCOPED_TRACE (testing::Message() << "N " << n << ", " << ratioPlans[plan].name
                                                     << (timbre ? ", timbre on, " : ", timbre off, ") << channels << " channels");
                    expectSameOutput ({ n, plan, timbre, channels });
                }
}

// A voice whose channel count changes and that is reset in mid-stream keeps matching.
TEST (BitIdentity, VoiceMatchesTheScalarCodeThroughResetsAndChannelChanges)
{
    const int n = 2048;
    VocoderVoice optimised (n, 1.0f, 44100.0f), scalar (n, 1.0f, 44100.0f);
    const auto in = awkwardNoise (12 * n, 9u);
    for (int t = 0; t < 12 * n; ++t)
    {
        if (t == 5 * n + 100)
        {
            optimised.reset();
            scalar.reset();
        }
        const float pitch = t < 6 * n ? 1.5f : 0.7f;
        optimised.setRatios (pitch, 0.8f);
        scalar.setRatios (pitch, 0.8f);
        const int channels = (t / (2 * n)) % 2 == 0 ? 2 : 1;
        const float x[2] = { in[(size_t) t], -0.5f * in[(size_t) t] };
        float a[2] = { 0.0f, 0.0f }, b[2] = { 0.0f, 0.0f };
        optimised.processFrame (x, a, channels);
        oracle::processFrame (scalar, x, b, channels);
        ASSERT_EQ (firstDifference (a, b, 2), -1) << "call " << t;
    }
}

// Steady partials long enough (over 300 analyses) for their bins' counts to pass 254 and 255,
// where the phase step and the output phasor are pulled back to unit length.
TEST (BitIdentity, VoiceMatchesTheScalarCodeThroughRenormalisation)
{
    for (float pitch : { 1.0f, 1.5f, 0.75f })
    {
        SCOPED_TRACE (pitch);
        const int n = 2048, length = 330 * 256;
        VocoderVoice optimised (n, 1.0f, 44100.0f), scalar (n, 1.0f, 44100.0f);
        const auto left = signals::sine (441.0, 44100.0, length, 0.5);
        const auto right = signals::sine (1234.5, 44100.0, length, 0.25);
        optimised.setRatios (pitch, 1.2f);
        scalar.setRatios (pitch, 1.2f);
        int renormalised = 0;
        for (int t = 0; t < length; ++t)
        {
            const float x[2] = { left[(size_t) t], right[(size_t) t] };
            float a[2] = { 0.0f, 0.0f }, b[2] = { 0.0f, 0.0f };
            optimised.processFrame (x, a, 2);
            oracle::processFrame (scalar, x, b, 2);
            ASSERT_EQ (firstDifference (a, b, 2), -1) << "call " << t;
            renormalised += scalar.stableCount[20] == 254 && scalar.synthesisCounter == 0 ? 1 : 0;
        }
        EXPECT_GT (renormalised, 0); // the run did reach the renormalisation
    }
}
