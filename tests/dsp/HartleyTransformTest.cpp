#include "HartleyTransform.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    std::vector<float> randomSignal (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
            v = dist (rng);
        return x;
    }

    // Direct O(N^2) discrete Hartley transform in double: H[k] = sum x[n] cas(2 pi n k / N).
    std::vector<double> directHartley (const std::vector<float>& x)
    {
        const int n = (int) x.size();
        std::vector<double> cas ((size_t) n);
        for (int i = 0; i < n; ++i)
            cas[(size_t) i] = std::cos (twoPi * i / n) + std::sin (twoPi * i / n);

        std::vector<double> h ((size_t) n, 0.0);
        for (int k = 0; k < n; ++k)
        {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += (double) x[(size_t) i] * cas[(size_t) ((i * (long long) k) & (n - 1))];
            h[(size_t) k] = sum;
        }
        return h;
    }

    double l2Norm (const std::vector<float>& x)
    {
        double s = 0.0;
        for (float v : x)
            s += (double) v * v;
        return std::sqrt (s);
    }

    int bitReverse (int i, int bits)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        return r;
    }
}

// A float FFT's rounding error grows with log2 N times the signal's L2 norm, so the
// bound is |error|_max <= 2 * FLT_EPSILON * log2 N * |x|_2. Measured worst with these
// seeds: 0.11 to 0.28 of the bound (3.1e-5 against 1.6e-4 at N = 8192).
TEST (HartleyTransform, MatchesDirectTransformForEveryLengthFrom4To8192)
{
    for (int bits = 2; bits <= 13; ++bits)
    {
        const int n = 1 << bits;
        SCOPED_TRACE (n);
        auto x = randomSignal (n, 1234u + (unsigned) bits);
        const auto expected = directHartley (x);

        HartleyTransform t (n);
        EXPECT_EQ (t.log2Odd, bits & 1);
        t.transformInPlace (x.data());

        const double tolerance = 2.0 * FLT_EPSILON * bits * l2Norm (randomSignal (n, 1234u + (unsigned) bits));
        double worst = 0.0;
        for (int k = 0; k < n; ++k)
            worst = std::max (worst, std::abs ((double) x[(size_t) k] - expected[(size_t) k]));
        EXPECT_LE (worst, tolerance);
    }
}

TEST (HartleyTransform, HandComputedSmallCases)
{
    struct Case { const char* name; int n; std::vector<float> input; std::vector<float> output; };
    const Case cases[] = {
        { "impulse gives all ones",          4, { 1, 0, 0, 0 },             { 1, 1, 1, 1 } },
        { "ones give N at DC",               4, { 1, 1, 1, 1 },             { 4, 0, 0, 0 } },
        // H[k] = sum x[n] (cos + sin)(pi n k / 2): x = (1, 2, 3, 4) gives (10, -4, -2, 0)
        { "four-point ramp",                 4, { 1, 2, 3, 4 },             { 10, -4, -2, 0 } },
        { "eight-point impulse",             8, { 1, 0, 0, 0, 0, 0, 0, 0 }, { 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "eight-point ones",                8, { 1, 1, 1, 1, 1, 1, 1, 1 }, { 8, 0, 0, 0, 0, 0, 0, 0 } },
        // Alternating signs: all energy at Nyquist, H[4] = 8.
        { "eight-point alternation",         8, { 1, -1, 1, -1, 1, -1, 1, -1 }, { 0, 0, 0, 0, 8, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HartleyTransform t (c.n);
        auto x = c.input;
        t.transformInPlace (x.data());
        for (int k = 0; k < c.n; ++k)
            EXPECT_NEAR (x[(size_t) k], c.output[(size_t) k], 1e-5f) << "k = " << k;
    }

    HartleyTransform four (4);
    ASSERT_EQ (four.swapCount, 1);
    EXPECT_EQ (four.swapPairs[0].i, 2);
    EXPECT_EQ (four.swapPairs[0].r, 1);
}

TEST (HartleyTransform, ImpulseAndOnesAtFullLength)
{
    for (int n : { 2048, 4096, 8192 })
    {
        SCOPED_TRACE (n);
        HartleyTransform t (n);
        std::vector<float> impulse ((size_t) n, 0.0f), ones ((size_t) n, 1.0f);
        impulse[0] = 1.0f;
        t.transformInPlace (impulse.data());
        t.transformInPlace (ones.data());
        for (int k = 0; k < n; ++k)
        {
            ASSERT_NEAR (impulse[(size_t) k], 1.0f, 1e-5f) << k;
            ASSERT_NEAR (ones[(size_t) k], k == 0 ? (float) n : 0.0f, 2e-3f) << k;
        }
    }
}

// Stage plans of the three lengths in use: the twiddle table holds kx - 1 entries for
// each radix-4 stage, in stage order, with angles 2 pi j / k4.
TEST (HartleyTransform, TablesFollowTheStagePlan)
{
    struct Plan { int n; int swaps; int twiddleEntries; std::vector<int> k1s; };
    const Plan plans[] = {
        { 2048, 992,  336,  { 8, 32, 128, 512 } },
        { 4096, 2016, 677,  { 4, 16, 64, 256, 1024 } },
        { 8192, 4032, 1359, { 8, 32, 128, 512, 2048 } },
    };
    for (const auto& plan : plans)
    {
        SCOPED_TRACE (plan.n);
        HartleyTransform t (plan.n);
        EXPECT_EQ (t.size, plan.n);
        EXPECT_EQ (t.halfSize, plan.n / 2);

        // Swap list: every (i, bit-reversed i) with i > r, in increasing i.
        const int bits = (int) std::lround (std::log2 (plan.n));
        ASSERT_EQ (t.swapCount, plan.swaps);
        int expectedIndex = 0;
        for (int i = 1; i < plan.n; ++i)
        {
            const int r = bitReverse (i, bits);
            if (i <= r)
                continue;
            ASSERT_EQ (t.swapPairs[expectedIndex].i, i);
            ASSERT_EQ (t.swapPairs[expectedIndex].r, r);
            ++expectedIndex;
        }

        int entries = 0;
        const float* tw = t.twiddles;
        for (int k1 : plan.k1s)
        {
            const int k4 = 4 * k1, kx = k1 / 2;
            for (int j = 1; j < kx; ++j, ++entries, tw += 6)
                for (int m = 1; m <= 3; ++m)
                {
                    const double a = m * twoPi * j / k4;
                    ASSERT_NEAR (tw[2 * (m - 1)], std::cos (a), 1e-6) << "k1 " << k1 << " j " << j;
                    ASSERT_NEAR (tw[2 * (m - 1) + 1], std::sin (a), 1e-6) << "k1 " << k1 << " j " << j;
                }
        }
        EXPECT_EQ (entries, plan.twiddleEntries);
        // Room for every entry plus a few spare ones, no more.
        const auto floats = t.twiddleBlock->getSize() / sizeof (float);
        EXPECT_GE (floats, (size_t) (6 * plan.twiddleEntries));
        EXPECT_LE (floats, (size_t) (6 * (plan.twiddleEntries + 16)));
    }
}

// forward() turns a cosine in bin k0 into the pair (N/2, N/2) and a sine into (N/2, -N/2):
// (1 + i) times the Fourier coefficient N/2 and -i N/2.
TEST (HartleyTransform, ForwardPutsEachBinInItsPair)
{
    struct Case { int n; int bin; bool sine; };
    const Case cases[] = {
        { 2048, 1, false }, { 2048, 100, true }, { 2048, 1023, false },
        { 4096, 37, true }, { 4096, 1024, false }, { 4096, 2047, true },
        { 8192, 5, false }, { 8192, 3000, true }, { 8192, 4095, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "n " << c.n << " bin " << c.bin << (c.sine ? " sine" : " cosine"));
        const int n = c.n, half = n / 2;
        std::vector<float> x ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const double phase = twoPi * (double) ((long long) c.bin * i % n) / n;
            x[(size_t) i] = (float) (c.sine ? std::sin (phase) : std::cos (phase));
        }
        HartleyTransform t (n);
        t.forward (x.data());

        // Float rounding of an N-point transform of a unit-amplitude signal stays well
        // below 1e-3 * N/2 in every bin.
        const float tol = 1e-3f * (float) half;
        for (int k = 0; k < half; ++k)
        {
            const float re = x[(size_t) k], im = x[(size_t) (k + half)];
            if (k == c.bin)
            {
                EXPECT_NEAR (re, (float) half, tol);
                EXPECT_NEAR (im, c.sine ? -(float) half : (float) half, tol);
            }
            else
            {
                ASSERT_NEAR (re, 0.0f, tol) << "bin " << k;
                ASSERT_NEAR (im, 0.0f, tol) << "bin " << k;
            }
        }
    }
}

TEST (HartleyTransform, InverseOfForwardGivesNTimesTheSignal)
{
    for (int n : { 4, 8, 16, 2048, 4096, 8192 })
    {
        SCOPED_TRACE (n);
        const auto original = randomSignal (n, 99u + (unsigned) n);
        auto x = original;
        HartleyTransform t (n);
        t.forward (x.data());
        t.inverse (x.data());
        // Two transforms: twice the single-transform bound, relative to N.
        const double tolerance = 4.0 * FLT_EPSILON * std::log2 (n) * l2Norm (original);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (x[(size_t) i] / (double) n, original[(size_t) i], tolerance) << i;
    }
}

// Any real array is a valid spectrum: scaling one bin's pair by a complex number scales
// that bin's Fourier coefficient, so a pair (1 + i) * (N/2) e^{i phi} comes back as the
// cosine of phase phi at full amplitude N.
TEST (HartleyTransform, InverseOfAPairIsACosine)
{
    const int n = 2048, half = n / 2, bin = 40;
    const double phi = 0.7;
    std::vector<float> x ((size_t) n, 0.0f);
    const double re = std::cos (phi) - std::sin (phi), im = std::cos (phi) + std::sin (phi); // (1 + i) e^{i phi}
    x[(size_t) bin] = (float) (re * half);
    x[(size_t) (bin + half)] = (float) (im * half);
    HartleyTransform t (n);
    t.inverse (x.data());
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (x[(size_t) i], n * std::cos (twoPi * bin * i / n + phi), 1e-3 * n) << i;
}
