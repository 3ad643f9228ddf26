#include "HartleyTransform.h"
#include "PortableMath.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define MARROWTIDE_HARTLEY_SSE2 1
#else
 #define MARROWTIDE_HARTLEY_SSE2 0
#endif

// The four-lane form. Every value is computed by the same float operations, on the same operands,
// in the same order as the scalar form below (which follows the algorithm as first written); only
// which values share one instruction differs, so the results are the same bit for bit.
//
// The array of N is seen as four quarters of Q = N / 4. Every radix-4 stage whose groups fit in a
// quarter does the same work, with the same twiddles, in each quarter: those stages run on
// `scratch`, where entry 4 o + p holds offset o of quarter (0, 2, 1, 3)[p], so one vector holds
// the same offset of all four quarters. The first pass reads its inputs straight from x in
// bit-reversed order (the four lanes of one group's input sit side by side in x: the quarter is
// the lowest two bits of the reversed index, which is why the lanes come out as quarters 0, 2, 1,
// 3), and the last stage, whose butterfly for j combines offsets j and Q - j of all four
// quarters, transposes four vectors at a time and runs four consecutive j side by side, writing
// x. forward's bin reordering only exchanges two of that stage's destinations, so it costs nothing.

namespace
{
    constexpr float quarterPi = 0.7853982f; // nearest float to pi / 4
    constexpr int minimumVectorSize = 64;   // the last stage's vectors need N / 8 >= 8
    constexpr int floatsPerTwiddle = 6;     // cos a, sin a, cos 2a, sin 2a, cos 3a, sin 3a
}

// kx - 1 per radix-4 stage, where the stages start at kx = 2 (even log2 N) or 4 (odd)
// and grow by four until k4 = 16 kx reaches N.
int HartleyTransform::countTwiddles (int n, int log2Odd)
{
    int count = 0;
    for (int c = log2Odd;; c += 2)
    {
        count += (1 << (c + 1)) - 1;
        if ((1 << (c + 4)) >= n)
            return count;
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
            // Angles in single precision, in this order, and their sines and cosines rounded
            // once from our own double evaluation, so every build makes the same table.
            const float a = (t * quarterPi) * invL;
            const float a2 = a + a;
            const float a3 = a * 3.0f;
            *tw++ = (float) PortableMath::cosine (a);
            *tw++ = (float) PortableMath::sine (a);
            *tw++ = (float) PortableMath::cosine (a2);
            *tw++ = (float) PortableMath::sine (a2);
            *tw++ = (float) PortableMath::cosine (a3);
            *tw++ = (float) PortableMath::sine (a3);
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

    buildVectorTables();
}

void HartleyTransform::buildVectorTables()
{
    vectorised = MARROWTIDE_HARTLEY_SSE2 != 0 && size >= minimumVectorSize;
    if (! vectorised)
    {
        vectorBlock.reset();
        scratch = stageTwiddles = lastTwiddles = nullptr;
        firstPassSource = nullptr;
        return;
    }

    const int n = size;
    const int quarter = n / 4;
    const int firstGroup = log2Odd != 0 ? 8 : 4;
    const int lastKx = n / 8;
    // Entries of the stages before the last: all but the last stage's kx - 1.
    const int stageEntries = countTwiddles (n, log2Odd) - (lastKx - 1);
    const int groups = quarter / firstGroup;

    const size_t floats = (size_t) n + (size_t) stageEntries * 24 + (size_t) lastKx * 6;
    auto block = std::make_unique<juce::MemoryBlock> ((floats + 4) * sizeof (float) + (size_t) groups * sizeof (int32_t), false);
    auto* base = static_cast<char*> (block->getData());
    auto* aligned = reinterpret_cast<float*> ((reinterpret_cast<uintptr_t> (base) + 15) & ~(uintptr_t) 15);

    scratch = aligned;
    stageTwiddles = scratch + n;
    lastTwiddles = stageTwiddles + (size_t) stageEntries * 24;
    firstPassSource = reinterpret_cast<int32_t*> (lastTwiddles + (size_t) lastKx * 6);

    for (int e = 0; e < stageEntries; ++e)
        for (int f = 0; f < 6; ++f)
            for (int lane = 0; lane < 4; ++lane)
                stageTwiddles[e * 24 + f * 4 + lane] = twiddles[e * 6 + f];

    // Row f holds part f of the entry for j at index j (index 0 is unused).
    const float* last = twiddles + stageEntries * 6;
    for (int f = 0; f < 6; ++f)
    {
        lastTwiddles[f * lastKx] = 0.0f;
        for (int j = 1; j < lastKx; ++j)
            lastTwiddles[f * lastKx + j] = last[(j - 1) * 6 + f];
    }

    // Group g of a quarter starts at natural index (l Q + firstGroup g), whose input after the
    // bit reversal sits at 4 rev(g) + rev2(l): the lanes of one vector.
    int groupBits = 0;
    while ((1 << groupBits) < groups)
        ++groupBits;
    for (int g = 0; g < groups; ++g)
    {
        int reversed = 0;
        for (int b = 0; b < groupBits; ++b)
            if ((g >> b) & 1)
                reversed |= 1 << (groupBits - 1 - b);
        firstPassSource[g] = 4 * reversed;
    }

    vectorBlock = std::move (block);
}

void HartleyTransform::transformInPlace (float* x) const
{
    if (vectorised)
        vectorTransform (x, false);
    else
        scalarTransform (x);
}

void HartleyTransform::scalarTransform (float* x) const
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
    if (vectorised)
    {
        vectorTransform (x, true);
        return;
    }
    scalarTransform (x);
    reorderBins (x);
}

void HartleyTransform::inverse (float* x) const
{
    reorderBins (x);
    transformInPlace (x);
}

#if MARROWTIDE_HARTLEY_SSE2
namespace
{
    using V = __m128;

    inline V add (V a, V b) noexcept { return _mm_add_ps (a, b); }
    inline V sub (V a, V b) noexcept { return _mm_sub_ps (a, b); }
    inline V mul (V a, V b) noexcept { return _mm_mul_ps (a, b); }
    inline V reversed (V a) noexcept { return _mm_shuffle_ps (a, a, _MM_SHUFFLE (0, 1, 2, 3)); }

    // Lane p of a scratch vector holds quarter (0, 2, 1, 3)[p]; the map is its own inverse.
    constexpr int laneOfQuarter[4] = { 0, 2, 1, 3 };

    // One radix-4 butterfly of the stages before the last, on vectors (one quarter per lane).
    // g points at the group's first vector; distances are in vectors.
    inline void plainButterfly (V* g, int k1) noexcept
    {
        const V x0 = g[0], x1 = g[k1], x2 = g[2 * k1], x3 = g[3 * k1];
        const V s01 = add (x0, x1), d01 = sub (x0, x1), s23 = add (x2, x3), d23 = sub (x2, x3);
        g[0] = add (s01, s23);
        g[k1] = add (d01, d23);
        g[2 * k1] = sub (s01, s23);
        g[3 * k1] = sub (d01, d23);
    }

    inline void middleButterfly (V* h, int k1, V root2) noexcept
    {
        const V p = add (h[0], h[k1]), q = sub (h[0], h[k1]);
        const V u2 = mul (root2, h[2 * k1]), u3 = mul (root2, h[3 * k1]);
        h[0] = add (p, u2);
        h[2 * k1] = sub (p, u2);
        h[k1] = add (q, u3);
        h[3 * k1] = sub (q, u3);
    }

    // The general butterfly's arithmetic for four independent j at once. In: u = x[b + j],
    // v = x[b + k1 - j], and per pair (a, b) of the three rotations the values at b + m k1 + j
    // and b + (m + 1) k1 - j. Out: the eight results in the order j, 2k1 + j, k1 + j, 3k1 + j,
    // k1 - j, 3k1 - j, 2k1 - j, 4k1 - j.
    struct Rotations { V ca, sa, c2, s2, c3, s3; };

    inline void generalButterfly (V u, V v, V a1, V b1, V a2, V b2, V a3, V b3, const Rotations& t, V* out) noexcept
    {
        const V f1 = add (mul (t.c2, a1), mul (t.s2, b1));
        const V g1 = sub (mul (t.s2, a1), mul (t.c2, b1));
        const V f2 = add (mul (t.ca, a2), mul (t.sa, b2));
        const V g2 = sub (mul (t.sa, a2), mul (t.ca, b2));
        const V f3 = add (mul (t.c3, a3), mul (t.s3, b3));
        const V g3 = sub (mul (t.s3, a3), mul (t.c3, b3));
        const V uf = add (u, f1), um = sub (u, f1);
        const V vg = add (v, g1), vm = sub (v, g1);
        const V fs = add (f2, f3), fd = sub (f2, f3);
        const V gs = add (g2, g3), gd = sub (g2, g3);
        out[0] = add (uf, fs);
        out[1] = sub (uf, fs);
        out[2] = sub (um, gd);
        out[3] = add (um, gd);
        out[4] = add (vg, fd);
        out[5] = sub (vg, fd);
        out[6] = add (vm, gs);
        out[7] = sub (vm, gs);
    }

    inline void transpose (V& r0, V& r1, V& r2, V& r3) noexcept
    {
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    }
}

void HartleyTransform::vectorTransform (float* x, bool reorderedOutput) const
{
    const int n = size;
    const int quarter = n / 4;
    const int firstGroup = log2Odd != 0 ? 8 : 4;
    const int groups = quarter / firstGroup;
    const int stride = n / firstGroup; // between the inputs of one group, after bit reversal
    V* s = reinterpret_cast<V*> (scratch);
    const V root2 = _mm_set1_ps (sqrt2);

    // First pass: inputs gathered in bit-reversed order, results to scratch.
    if (firstGroup == 4)
    {
        for (int g = 0; g < groups; ++g)
        {
            const float* in = x + firstPassSource[g];
            const V x0 = _mm_loadu_ps (in), x1 = _mm_loadu_ps (in + 2 * stride);
            const V x2 = _mm_loadu_ps (in + stride), x3 = _mm_loadu_ps (in + 3 * stride);
            const V s01 = add (x0, x1), d01 = sub (x0, x1), s23 = add (x2, x3), d23 = sub (x2, x3);
            V* out = s + 4 * g;
            out[0] = add (s01, s23);
            out[1] = add (d01, d23);
            out[2] = sub (s01, s23);
            out[3] = sub (d01, d23);
        }
    }
    else
    {
        for (int g = 0; g < groups; ++g)
        {
            // Input i of the group comes from rev3(i) x stride.
            const float* in = x + firstPassSource[g];
            const V x0 = _mm_loadu_ps (in), x1 = _mm_loadu_ps (in + 4 * stride);
            const V x2 = _mm_loadu_ps (in + 2 * stride), x3 = _mm_loadu_ps (in + 6 * stride);
            const V x4 = _mm_loadu_ps (in + stride), x5 = _mm_loadu_ps (in + 5 * stride);
            const V x6 = _mm_loadu_ps (in + 3 * stride), x7 = _mm_loadu_ps (in + 7 * stride);
            const V s01 = add (x0, x1), d01 = sub (x0, x1), s23 = add (x2, x3), d23 = sub (x2, x3);
            const V s45 = add (x4, x5), e45 = mul (root2, sub (x4, x5));
            const V s67 = add (x6, x7), e67 = mul (root2, sub (x6, x7));
            const V sA = add (s01, s23), sB = add (s45, s67);
            const V dA = sub (s01, s23), dB = sub (s45, s67);
            const V pA = add (d01, d23), qA = sub (d01, d23);
            V* out = s + 8 * g;
            out[0] = add (sA, sB);
            out[4] = sub (sA, sB);
            out[2] = add (dA, dB);
            out[6] = sub (dA, dB);
            out[1] = add (pA, e45);
            out[5] = sub (pA, e45);
            out[3] = add (qA, e67);
            out[7] = sub (qA, e67);
        }
    }

    // The stages whose groups fit in a quarter, all four quarters at once.
    const float* tw = stageTwiddles;
    int k1 = firstGroup;
    for (; 4 * k1 <= quarter; k1 *= 4)
    {
        const int k4 = 4 * k1;
        const int kx = k1 / 2;
        for (int b = 0; b < quarter; b += k4)
        {
            plainButterfly (s + b, k1);
            middleButterfly (s + b + kx, k1, root2);
        }
        for (int j = 1; j < kx; ++j, tw += 24)
        {
            const Rotations t { _mm_load_ps (tw), _mm_load_ps (tw + 4), _mm_load_ps (tw + 8),
                                _mm_load_ps (tw + 12), _mm_load_ps (tw + 16), _mm_load_ps (tw + 20) };
            for (int b = 0; b < quarter; b += k4)
            {
                V* g = s + b;
                V out[8];
                generalButterfly (g[j], g[k1 - j], g[k1 + j], g[2 * k1 - j], g[2 * k1 + j], g[3 * k1 - j],
                                  g[3 * k1 + j], g[4 * k1 - j], t, out);
                g[j] = out[0];
                g[2 * k1 + j] = out[1];
                g[k1 + j] = out[2];
                g[3 * k1 + j] = out[3];
                g[k1 - j] = out[4];
                g[3 * k1 - j] = out[5];
                g[2 * k1 - j] = out[6];
                g[4 * k1 - j] = out[7];
            }
        }
    }

    // The last stage, k1 = Q: the butterfly for j reads offsets j and Q - j of every quarter.
    const int kx = quarter / 2;
    const float* sf = scratch;
    auto at = [sf] (int q, int offset) { return sf[4 * offset + laneOfQuarter[q]]; };
    // forward's reordering exchanges the destinations 2Q + j and 4Q - j, and 3Q - j and 3Q + j.

    // The plain butterfly (j = 0) and the middle one (j = Q / 2), one value at a time.
    {
        const float x0 = at (0, 0), x1 = at (1, 0), x2 = at (2, 0), x3 = at (3, 0);
        const float s01 = x0 + x1, d01 = x0 - x1, s23 = x2 + x3, d23 = x2 - x3;
        x[0] = s01 + s23;
        x[quarter] = d01 + d23;
        x[2 * quarter] = s01 - s23;
        x[3 * quarter] = d01 - d23;

        const float y0 = at (0, kx), y1 = at (1, kx), y2 = at (2, kx), y3 = at (3, kx);
        const float p = y0 + y1, q = y0 - y1;
        const float u2 = sqrt2 * y2, u3 = sqrt2 * y3;
        x[kx] = p + u2;
        x[quarter + kx] = q + u3;
        x[reorderedOutput ? n - kx : 2 * quarter + kx] = p - u2;
        x[reorderedOutput ? 2 * quarter + kx : 3 * quarter + kx] = q - u3;
    }
    // j = 1 .. 3 as one vector whose lane 0 (j = 0, the plain butterfly's) is not stored: its
    // descending offset Q lies outside the quarters, so lane 0 reads offset Q - 1 instead.
    {
        V u = s[0], a2 = s[1], a1 = s[2], a3 = s[3];
        transpose (u, a2, a1, a3);
        V v = s[quarter - 1], b2 = s[quarter - 1], b1 = s[quarter - 2], b3 = s[quarter - 3];
        transpose (v, b2, b1, b3);
        const float* t = lastTwiddles;
        const Rotations r { _mm_load_ps (t), _mm_load_ps (t + kx), _mm_load_ps (t + 2 * kx),
                            _mm_load_ps (t + 3 * kx), _mm_load_ps (t + 4 * kx), _mm_load_ps (t + 5 * kx) };
        V out[8];
        generalButterfly (u, v, a1, b1, a2, b2, a3, b3, r, out);
        alignas (16) float lanes[8][4];
        for (int i = 0; i < 8; ++i)
            _mm_store_ps (lanes[i], out[i]);
        for (int j = 1; j < 4; ++j)
        {
            x[j] = lanes[0][j];
            x[quarter + j] = lanes[2][j];
            x[quarter - j] = lanes[4][j];
            x[2 * quarter - j] = lanes[6][j];
            x[reorderedOutput ? n - j : 2 * quarter + j] = lanes[1][j];
            x[reorderedOutput ? 3 * quarter - j : 3 * quarter + j] = lanes[3][j];
            x[reorderedOutput ? 3 * quarter + j : 3 * quarter - j] = lanes[5][j];
            x[reorderedOutput ? 2 * quarter + j : n - j] = lanes[7][j];
        }
    }

    for (int j = 4; j < kx; j += 4)
    {
        // Offsets j .. j + 3, and Q - j down to Q - j - 3, of quarters 0, 2, 1, 3.
        V u = s[j], a2 = s[j + 1], a1 = s[j + 2], a3 = s[j + 3];
        transpose (u, a2, a1, a3);
        V v = s[quarter - j], b2 = s[quarter - j - 1], b1 = s[quarter - j - 2], b3 = s[quarter - j - 3];
        transpose (v, b2, b1, b3);

        const float* t = lastTwiddles + j;
        const Rotations r { _mm_load_ps (t), _mm_load_ps (t + kx), _mm_load_ps (t + 2 * kx),
                            _mm_load_ps (t + 3 * kx), _mm_load_ps (t + 4 * kx), _mm_load_ps (t + 5 * kx) };
        V out[8];
        generalButterfly (u, v, a1, b1, a2, b2, a3, b3, r, out);

        _mm_storeu_ps (x + j, out[0]);
        _mm_storeu_ps (x + quarter + j, out[2]);
        _mm_storeu_ps (x + quarter - j - 3, reversed (out[4]));
        _mm_storeu_ps (x + 2 * quarter - j - 3, reversed (out[6]));
        if (reorderedOutput)
        {
            _mm_storeu_ps (x + n - j - 3, reversed (out[1]));
            _mm_storeu_ps (x + 3 * quarter - j - 3, reversed (out[3]));
            _mm_storeu_ps (x + 3 * quarter + j, out[5]);
            _mm_storeu_ps (x + 2 * quarter + j, out[7]);
        }
        else
        {
            _mm_storeu_ps (x + 2 * quarter + j, out[1]);
            _mm_storeu_ps (x + 3 * quarter + j, out[3]);
            _mm_storeu_ps (x + 3 * quarter - j - 3, reversed (out[5]));
            _mm_storeu_ps (x + n - j - 3, reversed (out[7]));
        }
    }
}
#else
void HartleyTransform::vectorTransform (float*, bool) const {}
#endif
