/*
 * Computes the Hartley transform in place with plain scalar loops, using the swap list, twiddle
 * table, size and sqrt2 held in the HartleyTransform it is given. transformInPlace permutes the
 * samples with the stored swap pairs, runs one twiddle-free pass over groups of 4 or 8, then runs
 * radix-4 stages whose group length grows fourfold until it equals the size. forward calls
 * reorderBins after the butterflies and inverse calls it before them, so both directions use the
 * same bin layout.
 */
#include "ScalarHartley.h"

namespace oracle
{
    void transformInPlace (const HartleyTransform& t, float* x)
    {
        for (int p = 0; p < t.swapCount; ++p)
        {
            const int i = t.swapPairs[p].i;
            const int r = t.swapPairs[p].r;
            const float tmp = x[i];
            x[i] = x[r];
            x[r] = tmp;
        }

        const int n = t.size;
        const float sqrt2 = t.sqrt2;
        // An odd power of two can't be reached from 4 by factors of 4, so it starts with groups of
        // 8. For example, 32768 is 2^15, which gives groups of 8 and then stages with k1 = 8, 32,
        // 128, 512, 2048 and 8192.
        const int firstGroup = t.log2Odd != 0 ? 8 : 4;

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

        // Sizes 4 and 8 are finished after the first pass.
        if (firstGroup >= n)
            return;

        // tw is not reset between stages. The table holds kx - 1 entries of six floats per stage,
        // in stage order.
        const float* tw = t.twiddles;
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

                // The offset kx, half of k1, needs only sqrt2 as its factor, so it takes no table
                // entry.
                float* h = g + kx;
                const float p = h[0] + h[k1], q = h[0] - h[k1];
                const float u2 = sqrt2 * h[2 * k1], u3 = sqrt2 * h[3 * k1];
                h[0] = p + u2;
                h[2 * k1] = p - u2;
                h[k1] = q + u3;
                h[3 * k1] = q - u3;
            }

            // Each offset j from 1 to kx - 1 also handles the mirror offset k1 - j. Together with
            // 0 and kx, this covers every offset below k1 exactly once.
            for (int j = 1; j < kx; ++j, tw += 6)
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

            // This relies on the size being firstGroup times a power of 4.
            if (k4 >= n)
                break;
        }
    }

    // Swapping x[size - j] with x[halfSize + j] for 1 <= j < size/4 leaves bin k at x[k] and bin
    // size - k at x[halfSize + k], for 1 <= k < halfSize. x[halfSize] keeps bin halfSize. Each
    // step is a swap, so a second call undoes the first.
    static void reorderBins (const HartleyTransform& t, float* x)
    {
        if (t.halfSize < 4)
            return;
        for (int j = 1; j < t.size / 4; ++j)
        {
            const float tmp = x[t.size - j];
            x[t.size - j] = x[t.halfSize + j];
            x[t.halfSize + j] = tmp;
        }
    }

    void forward (const HartleyTransform& t, float* x)
    {
        transformInPlace (t, x);
        reorderBins (t, x);
    }

    void inverse (const HartleyTransform& t, float* x)
    {
        // The input is in forward's layout, so the pairing is undone before the butterflies run.
        reorderBins (t, x);
        transformInPlace (t, x);
    }
}
