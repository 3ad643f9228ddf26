#include "HartleyTransform.h"

#include <cmath>

namespace
{
    constexpr float quarterPi = 0.7853982f; // nearest float to pi / 4
    constexpr int floatsPerTwiddle = 6;     // cos a, sin a, cos 2a, sin 2a, cos 3a, sin 3a

    // Entries the twiddle table needs: kx - 1 per radix-4 stage, where the stages
    // start at kx = 2 (even log2 N) or 4 (odd) and grow by four until k4 = 16 kx reaches N.
    int countTwiddles (int n, int log2Odd)
    {
        int count = 0;
        for (int c = log2Odd;; c += 2)
        {
            count += (1 << (c + 1)) - 1;
            if ((1 << (c + 4)) >= n)
                return count;
        }
    }
}

HartleyTransform::HartleyTransform (int n)
{
    size = 0;
    setSize (n);
}

HartleyTransform::~HartleyTransform()
{
    swapBlock.reset();
    twiddleBlock.reset();
}

void HartleyTransform::setSize (int n)
{
    size = n;
    halfSize = n / 2;
    sqrt2 = 1.4142135f;

    int e = 0;
    while ((1 << e) < n)
        ++e;
    log2Odd = e & 1;

    // Built into fresh blocks first, so a bad_alloc leaves the old tables (if any) intact
    // and the unique_ptrs free whatever was already made.
    const int twiddleCount = countTwiddles (n, log2Odd);
    auto newTwiddles = std::make_unique<juce::MemoryBlock> (
        sizeof (float) * (size_t) ((twiddleCount + 4) * floatsPerTwiddle), false);
    auto newSwaps = std::make_unique<juce::MemoryBlock> (sizeof (SwapPair) * (size_t) (n + 2), false);

    auto* tw = static_cast<float*> (newTwiddles->getData());
    for (int c = log2Odd;; c += 2)
    {
        const int l = 1 << (c + 1);
        const float fl = (float) l;
        const float invL = 1.0f / fl;
        for (float t = 1.0f; t < fl; t += 1.0f)
        {
            // Angles in single precision, in this order, so every build makes the same table.
            const float a = (t * quarterPi) * invL;
            const float a2 = a + a;
            const float a3 = a * 3.0f;
            *tw++ = std::cos (a);
            *tw++ = std::sin (a);
            *tw++ = std::cos (a2);
            *tw++ = std::sin (a2);
            *tw++ = std::cos (a3);
            *tw++ = std::sin (a3);
        }
        if ((1 << (c + 4)) >= n)
            break;
    }

    auto* swaps = static_cast<SwapPair*> (newSwaps->getData());
    int count = 0;
    int r = 0;
    for (int i = 1; i < n; ++i)
    {
        // r counts in bit-reversed order: add 1 at the top bit and carry downwards.
        for (int m = halfSize; m > 0; m >>= 1)
        {
            r ^= m;
            if ((r & m) != 0)
                break;
        }
        if (i > r)
            swaps[count++] = { (int16_t) i, (int16_t) r };
    }
    swapCount = count;

    twiddleBlock = std::move (newTwiddles);
    swapBlock = std::move (newSwaps);
    twiddles = static_cast<float*> (twiddleBlock->getData());
    swapPairs = static_cast<SwapPair*> (swapBlock->getData());
}

void HartleyTransform::transformInPlace (float* x) const
{
    for (int p = 0; p < swapCount; ++p)
    {
        const int i = swapPairs[p].i;
        const int r = swapPairs[p].r;
        const float t = x[i];
        x[i] = x[r];
        x[r] = t;
    }

    const int n = size;
    const int firstGroup = log2Odd != 0 ? 8 : 4;

    if (firstGroup == 4)
    {
        for (int b = 0; b < n; b += 4)
        {
            const float s01 = x[b] + x[b + 1], d01 = x[b] - x[b + 1];
            const float s23 = x[b + 2] + x[b + 3], d23 = x[b + 2] - x[b + 3];
            x[b] = s01 + s23;
            x[b + 1] = d01 + d23;
            x[b + 2] = s01 - s23;
            x[b + 3] = d01 - d23;
        }
    }
    else
    {
        for (int b = 0; b < n; b += 8)
        {
            const float s01 = x[b] + x[b + 1], d01 = x[b] - x[b + 1];
            const float s23 = x[b + 2] + x[b + 3], d23 = x[b + 2] - x[b + 3];
            const float s45 = x[b + 4] + x[b + 5], e45 = sqrt2 * (x[b + 4] - x[b + 5]);
            const float s67 = x[b + 6] + x[b + 7], e67 = sqrt2 * (x[b + 6] - x[b + 7]);
            const float sA = s01 + s23, sB = s45 + s67;
            const float dA = s01 - s23, dB = s45 - s67;
            const float pA = d01 + d23, qA = d01 - d23;
            x[b] = sA + sB;
            x[b + 4] = sA - sB;
            x[b + 2] = dA + dB;
            x[b + 6] = dA - dB;
            x[b + 1] = pA + e45;
            x[b + 5] = pA - e45;
            x[b + 3] = qA + e67;
            x[b + 7] = qA - e67;
        }
    }

    if (firstGroup >= n)
        return;

    const float* tw = twiddles;
    for (int k1 = firstGroup;; k1 *= 4)
    {
        const int k4 = 4 * k1;
        const int kx = k1 / 2;

        for (int b = 0; b < n; b += k4)
        {
            float* g = x + b;
            const float s01 = g[0] + g[k1], d01 = g[0] - g[k1];
            const float s23 = g[2 * k1] + g[3 * k1], d23 = g[2 * k1] - g[3 * k1];
            g[0] = s01 + s23;
            g[k1] = d01 + d23;
            g[2 * k1] = s01 - s23;
            g[3 * k1] = d01 - d23;

            float* h = g + kx;
            const float p = h[0] + h[k1], q = h[0] - h[k1];
            const float u2 = sqrt2 * h[2 * k1], u3 = sqrt2 * h[3 * k1];
            h[0] = p + u2;
            h[2 * k1] = p - u2;
            h[k1] = q + u3;
            h[3 * k1] = q - u3;
        }

        for (int j = 1; j < kx; ++j, tw += floatsPerTwiddle)
        {
            const float ca = tw[0], sa = tw[1], c2 = tw[2], s2 = tw[3], c3 = tw[4], s3 = tw[5];

            for (int b = 0; b < n; b += k4)
            {
                float* g = x + b;
                const float f1 = c2 * g[k1 + j] + s2 * g[2 * k1 - j];
                const float g1 = s2 * g[k1 + j] - c2 * g[2 * k1 - j];
                const float f2 = ca * g[2 * k1 + j] + sa * g[3 * k1 - j];
                const float g2 = sa * g[2 * k1 + j] - ca * g[3 * k1 - j];
                const float f3 = c3 * g[3 * k1 + j] + s3 * g[4 * k1 - j];
                const float g3 = s3 * g[3 * k1 + j] - c3 * g[4 * k1 - j];
                const float u = g[j];
                const float v = g[k1 - j];
                const float uf = u + f1, um = u - f1;
                const float vg = v + g1, vm = v - g1;
                const float fs = f2 + f3, fd = f2 - f3;
                const float gs = g2 + g3, gd = g2 - g3;
                g[j] = uf + fs;
                g[2 * k1 + j] = uf - fs;
                g[k1 + j] = um - gd;
                g[3 * k1 + j] = um + gd;
                g[k1 - j] = vg + fd;
                g[3 * k1 - j] = vg - fd;
                g[2 * k1 - j] = vm + gs;
                g[4 * k1 - j] = vm - gs;
            }
        }

        if (k4 >= n)
            break;
    }
}

void HartleyTransform::reorderBins (float* x) const
{
    // H[N - k] moves next to H[k]'s partner slot N/2 + k, so bin k becomes the pair
    // (x[k], x[N/2 + k]); the exchange is its own inverse.
    if (halfSize < 4)
        return;
    const int quarter = size / 4;
    for (int j = 1; j < quarter; ++j)
    {
        const float t = x[size - j];
        x[size - j] = x[halfSize + j];
        x[halfSize + j] = t;
    }
}

void HartleyTransform::forward (float* x) const
{
    transformInPlace (x);
    reorderBins (x);
}

void HartleyTransform::inverse (float* x) const
{
    reorderBins (x);
    transformInPlace (x);
}
