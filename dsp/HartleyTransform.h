#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <memory>

/** In-place, single-precision, radix-4 fast discrete Hartley transform of N real
    samples (N a power of two from 4 to 32768).

    forward() leaves bin k (0 <= k < N/2) as the pair (x[k], x[k + N/2]); read as
    a complex number it equals (1 + i) times the bin's Fourier coefficient, and
    bin 0 holds (DC, Nyquist). inverse() takes the same layout and returns N times
    the signal. Tables are built once by the constructor and only read after that,
    so one transform may be used from the audio thread without allocating.
*/
class HartleyTransform
{
public:
    explicit HartleyTransform (int n);
    ~HartleyTransform();

    HartleyTransform (const HartleyTransform&) = delete;
    HartleyTransform& operator= (const HartleyTransform&) = delete;

    /** Builds the tables for length n, replacing any built before. */
    void setSize (int n);

    /** x becomes its unnormalised discrete Hartley transform. */
    void transformInPlace (float* x) const;

    /** Hartley transform followed by the bin reordering into the pair layout. */
    void forward (float* x) const;

    /** Bin reordering followed by the Hartley transform: N times the signal. */
    void inverse (float* x) const;

    struct SwapPair { int16_t i, r; };

    /** Entries (of six floats each) in the twiddle table of length n. */
    static int countTwiddles (int n, int log2Odd);

    float* twiddles = nullptr;
    SwapPair* swapPairs = nullptr;
    std::unique_ptr<juce::MemoryBlock> twiddleBlock;
    std::unique_ptr<juce::MemoryBlock> swapBlock;
    int32_t swapCount = 0;
    int32_t size = 0;
    int32_t halfSize = 0;
    int32_t log2Odd = 0;
    float sqrt2 = 1.4142135f;

private:
    void reorderBins (float* x) const;
    void scalarTransform (float* x) const;
    void buildVectorTables();
    void vectorTransform (float* x, bool reorderedOutput) const;

    // The four-lane form (lengths 64 and up, where SSE2 is there): each radix-4 stage but the
    // last runs the four quarters of the array side by side, one per lane, in `scratch`; the
    // last stage combines the quarters and writes x. See HartleyTransform.cpp.
    std::unique_ptr<juce::MemoryBlock> vectorBlock;
    float* scratch = nullptr;              // N floats, quarters interleaved
    float* stageTwiddles = nullptr;        // the stages before the last: each entry as six 4-lane copies
    float* lastTwiddles = nullptr;         // the last stage: cos a, sin a, .. sin 3a as six rows of N/8
    int32_t* firstPassSource = nullptr;    // per group of the first pass, where its inputs start
    bool vectorised = false;
};
