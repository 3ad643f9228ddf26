// The platform-independent functions against the x87's long double ones (64-bit
// significands, so their value rounded to float is the correctly rounded float
// but for arguments within 2^-40 of a tie): the tables and ratios built from
// them must be the floats nearest the true values, as glibc's were wherever it
// rounded correctly.

#include "HartleyTransform.h"
#include "PortableMath.h"
#include "VocoderVoice.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    /** |a - exact| in units of the last place of the double nearest exact. */
    double ulpsFrom (double a, long double exact)
    {
        const double nearest = (double) exact;
        const double ulp = std::nextafter (std::fabs (nearest), std::numeric_limits<double>::infinity()) - std::fabs (nearest);
        return (double) (std::fabs ((long double) a - exact) / (long double) ulp);
    }
}

TEST (PortableMath, SineAndCosineAreWithinTwoUnitsOfTheLastPlace)
{
    const double pi = 3.141592653589793;
    for (int i = -40000; i <= 40000; ++i)
    {
        const double x = 2.0 * pi * i / 40000.0 + 1e-7 * (i % 7);
        ASSERT_LE (ulpsFrom (PortableMath::sine (x), sinl ((long double) x)), 2.0) << x;
        ASSERT_LE (ulpsFrom (PortableMath::cosine (x), cosl ((long double) x)), 2.0) << x;
    }
    EXPECT_EQ (PortableMath::sine (0.0), 0.0);
    EXPECT_EQ (PortableMath::cosine (0.0), 1.0);
}

TEST (PortableMath, TwiddlesAreTheFloatsNearestTheirSinesAndCosines)
{
    constexpr float quarterPi = 0.7853982f;
    for (int n = 4; n <= 32768; n *= 2)
    {
        SCOPED_TRACE (n);
        HartleyTransform t (n);
        const float* tw = t.twiddles;
        // The angles as the table builds them, stage by stage, each entry {cos, sin} of a, 2a, 3a.
        for (int c = t.log2Odd;; c += 2)
        {
            const float fl = (float) (1 << (c + 1));
            for (float j = 1.0f; j < fl; j += 1.0f)
            {
                const float a = (j * quarterPi) * (1.0f / fl);
                for (const float angle : { a, a + a, a * 3.0f })
                {
                    ASSERT_EQ (*tw++, (float) cosl ((long double) angle)) << angle;
                    ASSERT_EQ (*tw++, (float) sinl ((long double) angle)) << angle;
                }
            }
            if ((1 << (c + 4)) >= n)
                break;
        }
    }
}

TEST (PortableMath, EnvelopeCoefficientsAreTheFloatsNearestTheirExponentials)
{
    for (const int n : { 2048, 4096, 8192 })
    {
        VocoderVoice voice (n, 1.0f, 44100.0f);
        const float step = 0.65f / (float) (n / 2);
        float y = 0.2f;
        for (int k = 0; k < n / 2; ++k, y += step)
            ASSERT_EQ (voice.envelopeCoefficient[k], (float) expl ((long double) (-1.5707964f * y))) << n << " " << k;
    }
}

TEST (PortableMath, ExponentialRoundsToTheNearestFloatAcrossTheShiftRange)
{
    // Every 1009th float exponent from -8 to 8 (about two million of them), stepping through
    // the bit patterns of the positive floats and taking each one with both signs.
    uint32_t top;
    const float eight = 8.0f;
    std::memcpy (&top, &eight, sizeof top);
    int checked = 0;
    for (uint32_t bits = 0; bits <= top; bits += 1009)
    {
        float magnitude;
        std::memcpy (&magnitude, &bits, sizeof magnitude);
        for (const float x : { magnitude, -magnitude })
        {
            const long double exact = expl ((long double) x);
            ASSERT_LE (ulpsFrom (PortableMath::exponential (x), exact), 1.0) << x;
            ASSERT_EQ ((float) PortableMath::exponential (x), (float) exact) << x;
            ++checked;
        }
    }
    EXPECT_GT (checked, 2000000);

    EXPECT_EQ (PortableMath::exponential (0.0), 1.0);
    EXPECT_TRUE (std::isnan (PortableMath::exponential (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ ((float) PortableMath::exponential (1.0e6), std::numeric_limits<float>::infinity());
    EXPECT_EQ ((float) PortableMath::exponential (-1.0e6), 0.0f);
}

TEST (PortableMath, PowersAreCorrectlyRounded)
{
    for (int i = 0; i <= 100000; ++i)
    {
        const double x = i / 100000.0 * 2.1;
        for (const int n : { 1, 2, 3, 4, 5, 8 })
        {
            const long double exact = powl ((long double) x, n);
            ASSERT_LE (ulpsFrom (PortableMath::power (x, n), exact), 0.5 + 1e-3) << x << "^" << n;
        }
    }
    EXPECT_EQ (PortableMath::power (0.5, 5), 1.0 / 32.0);
    EXPECT_EQ (PortableMath::power (0.0, 3), 0.0);
    EXPECT_EQ (PortableMath::power (1.0, 4), 1.0);
}
