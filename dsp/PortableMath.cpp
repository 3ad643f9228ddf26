#include "PortableMath.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Built with -ffp-contract=off (dsp/CMakeLists.txt): a fused multiply-add would round
// differently, and the split products below rely on every product being rounded on its own.

namespace
{
    // pi / 2 as three parts: the first two have 33 significant bits, so n times either is exact
    // for the small quadrant counts used here, and the sum of the three is pi / 2 to 2^-122.
    constexpr double halfPi1 = 0x1.921fb544p+0;
    constexpr double halfPi2 = 0x1.0b4611a6p-34;
    constexpr double halfPi3 = 0x1.3198a2e037073p-69;
    constexpr double twoOverPi = 0x1.45f306dc9c883p-1;

    // ln 2 as two parts, the first with 32 significant bits (n ln2Hi exact for |n| < 2^20).
    constexpr double ln2Hi = 0x1.62e42feep-1;
    constexpr double ln2Lo = 0x1.a39ef35793c76p-33;
    constexpr double log2e = 0x1.71547652b82fep+0;

    /** The nearest whole number, halves away from zero, by truncation (the same everywhere,
        whatever rounding mode the caller left behind). */
    int64_t nearest (double v) noexcept
    {
        return (int64_t) (v < 0.0 ? v - 0.5 : v + 0.5);
    }

    /** c[0] x^(n-1) + c[1] x^(n-2) + ... + c[n-1], by Horner's rule. */
    template <size_t n>
    double polynomial (const double (&c)[n], double x) noexcept
    {
        double p = c[0];
        for (size_t i = 1; i < n; ++i)
            p = p * x + c[i];
        return p;
    }

    // Taylor coefficients, highest power first: sin's of r^21 .. r^3 and cos's of r^20 .. r^4 (as
    // polynomials in r^2), e^r's of r^13 .. r^3 (in r).
    constexpr double sineTerms[] {
        1.0 / 51090942171709440000.0, -1.0 / 121645100408832000.0, 1.0 / 355687428096000.0,
        -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0,
        -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0 };
    constexpr double cosineTerms[] {
        1.0 / 2432902008176640000.0, -1.0 / 6402373705728000.0, 1.0 / 20922789888000.0,
        -1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0,
        -1.0 / 720.0, 1.0 / 24.0 };
    constexpr double exponentialTerms[] {
        1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
        1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0 };

    /** sin r for |r| <= pi / 4: the series to r^21, whose next term is below 2^-70 r. */
    double sineKernel (double r) noexcept
    {
        const double r2 = r * r;
        return r + (r * r2) * polynomial (sineTerms, r2);
    }

    /** cos r for |r| <= pi / 4: the series to r^20. 1 - r^2 / 2 is formed last, from its two
        exact parts, so the leading 1 loses nothing of the small terms. */
    double cosineKernel (double r) noexcept
    {
        const double r2 = r * r;
        const double half = 0.5 * r2;
        const double w = 1.0 - half;
        // (1 - w) - half is the rounding error of w, exact by Sterbenz while r2 / 2 <= 0.31.
        return w + (((1.0 - w) - half) + (r2 * r2) * polynomial (cosineTerms, r2));
    }

    /** x reduced to r in [-pi/4, pi/4] with x = r + quadrant pi / 2. */
    double reduce (double x, int& quadrant) noexcept
    {
        const int64_t n = nearest (x * twoOverPi);
        const double dn = (double) n;
        quadrant = (int) (n & 3);
        return ((x - dn * halfPi1) - dn * halfPi2) - dn * halfPi3;
    }

    double twoToThe (int64_t k) noexcept
    {
        const uint64_t bits = (uint64_t) (k + 1023) << 52;
        double result;
        std::memcpy (&result, &bits, sizeof result);
        return result;
    }

    /** The exact product a b as hi + lo, by Dekker's splitting (no fused multiply-add needed). */
    void exactProduct (double a, double b, double& hi, double& lo) noexcept
    {
        constexpr double splitter = 134217729.0; // 2^27 + 1
        const double ca = splitter * a, cb = splitter * b;
        const double aHi = ca - (ca - a), aLo = a - aHi;
        const double bHi = cb - (cb - b), bLo = b - bHi;
        hi = a * b;
        lo = ((aHi * bHi - hi) + aHi * bLo + aLo * bHi) + aLo * bLo;
    }
}

namespace PortableMath
{
    double sine (double x) noexcept
    {
        int quadrant = 0;
        const double r = reduce (x, quadrant);
        switch (quadrant)
        {
            case 0:  return sineKernel (r);
            case 1:  return cosineKernel (r);
            case 2:  return -sineKernel (r);
            default: return -cosineKernel (r);
        }
    }

    double cosine (double x) noexcept
    {
        int quadrant = 0;
        const double r = reduce (x, quadrant);
        switch (quadrant)
        {
            case 0:  return cosineKernel (r);
            case 1:  return -sineKernel (r);
            case 2:  return -cosineKernel (r);
            default: return sineKernel (r);
        }
    }

    double exponential (double x) noexcept
    {
        if (x != x)
            return x;
        // Far beyond the floats' range either way; keeps 2^k a normal double.
        if (x > 200.0)
            x = 200.0;
        else if (x < -200.0)
            x = -200.0;

        const int64_t k = nearest (x * log2e);
        const double dk = (double) k;
        const double r = (x - dk * ln2Hi) - dk * ln2Lo;   // |r| <= ln 2 / 2 (plus a hair)

        // e^r by its Taylor series to r^13 (the next term is below 2^-57, a thirtieth of a unit in
        // the last place): 1 + r + r^2 (1/2 + r q).
        const double q = polynomial (exponentialTerms, r);
        const double tail = (r * r) * (0.5 + r * q);
        return (1.0 + (r + tail)) * twoToThe (k);
    }

    double power (double x, int n) noexcept
    {
        // hi + lo carries the running product to about 2^-104; one rounding at the end.
        double hi = x, lo = 0.0;
        for (int i = 1; i < n; ++i)
        {
            double p, e;
            exactProduct (hi, x, p, e);
            e += lo * x;
            hi = p + e;
            lo = e - (hi - p);
        }
        return hi + lo;
    }
}
