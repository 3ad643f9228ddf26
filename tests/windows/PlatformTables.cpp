// Prints a fingerprint of every value the sound takes from computed tables and
// functions rather than from arithmetic on the signal: the transform's twiddles
// at every length, the voice's window, band weights and envelope coefficients at
// every rate band, the shift ratio of every float exponent, and the wheel
// physics' powers. Built for Linux and for Windows; the
// Windows build's tests run both and require the same output, line for line.

#include "HartleyTransform.h"
#include "PortableMath.h"
#include "RateBands.h"
#include "VocoderVoice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace
{
    /** FNV-1a over the bit patterns fed to it. */
    struct Fingerprint
    {
        uint64_t hash = 0xcbf29ce484222325ull;
        uint64_t count = 0;

        template <typename T>
        void add (T value)
        {
            unsigned char bytes[sizeof (T)];
            std::memcpy (bytes, &value, sizeof (T));
            for (auto b : bytes)
                hash = (hash ^ b) * 0x100000001b3ull;
            ++count;
        }

        void print (const char* name) const
        {
            std::printf ("%s: %llu values, %016llx\n", name, (unsigned long long) count, (unsigned long long) hash);
        }

        void print (const char* name, double detail) const
        {
            std::printf ("%s %g: %llu values, %016llx\n", name, detail, (unsigned long long) count,
                         (unsigned long long) hash);
        }
    };

    float nextUp (float x) { return std::nextafter (x, 1.0e30f); }
}

int main()
{
    for (int n = 4; n <= 32768; n *= 2)
    {
        HartleyTransform transform (n);
        Fingerprint f;
        const int floats = 6 * HartleyTransform::countTwiddles (n, transform.log2Odd);
        for (int i = 0; i < floats; ++i)
            f.add (transform.twiddles[i]);
        f.print ("twiddles N", n);
    }

    for (float rate : { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
    {
        const int n = RateBands::fftSizeForRate (rate);
        VocoderVoice voice (n, RateBands::rateFactorForRate (rate), rate);
        Fingerprint window, bands, envelope;
        for (int i = 0; i < n; ++i)
            window.add (voice.window[i]);
        for (int k = 0; k < n / 2; ++k)
        {
            bands.add (voice.bandWeight[k]);
            envelope.add (voice.envelopeCoefficient[k]);
        }
        window.print ("window Hz", rate);
        bands.print ("band weights Hz", rate);
        envelope.print ("envelope coefficients Hz", rate);
    }

    // The ratio of every float exponent up to 128 either way: every exponent whose ratio is a
    // finite float above zero (e^x overflows a float above 88.8 and underflows below -104),
    // so every value the wheels, the notes and the timbre shift can give, wherever they go.
    // Beyond that it saturates to infinity or zero, checked at a few points. The bit patterns
    // are cut into a fixed number of runs, each hashed on a thread of its own.
    {
        uint32_t top;
        const float limit = 128.0f;
        std::memcpy (&top, &limit, sizeof top);
        constexpr int runs = 16;
        uint64_t runHashes[runs] {};
        uint64_t runCounts[runs] {};
        auto hashRun = [&] (int run)
        {
            Fingerprint f;
            const uint32_t first = (uint32_t) ((uint64_t) (top + 1) * (uint64_t) run / runs);
            const uint32_t end = (uint32_t) ((uint64_t) (top + 1) * (uint64_t) (run + 1) / runs);
            for (uint32_t bits = first; bits < end; ++bits)
                for (const uint32_t sign : { 0u, 0x80000000u })
                {
                    float x;
                    const uint32_t pattern = bits | sign;
                    std::memcpy (&x, &pattern, sizeof x);
                    f.add (RateBands::ratioForExponent (x));
                }
            runHashes[run] = f.hash;
            runCounts[run] = f.count;
        };

        std::vector<std::thread> threads;
        const int workers = std::max (1, std::min ((int) std::thread::hardware_concurrency(), runs));
        std::atomic<int> nextRun { 0 };
        for (int w = 0; w < workers; ++w)
            threads.emplace_back ([&]
            {
                for (int run = nextRun++; run < runs; run = nextRun++)
                    hashRun (run);
            });
        for (auto& t : threads)
            t.join();

        Fingerprint ratios;
        uint64_t count = 0;
        for (int run = 0; run < runs; ++run)
        {
            ratios.add (runHashes[run]);
            count += runCounts[run];
        }
        for (const float x : { 200.0f, -200.0f, 1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
            ratios.add (RateBands::ratioForExponent (x));
        ratios.count = count + 7;
        ratios.print ("ratios of all exponents up to 128 either way, and beyond");
    }

    // The gravity and smooth controls' powers, at every 7th float from 0 to 1 (the controls
    // give doubles, too many to list; these are additions and multiplications only).
    {
        Fingerprint powers;
        for (float g = 0.0f; g <= 1.0f;)
        {
            const double h = PortableMath::power (1.0 - g, 3) * 1.7 + 0.30000000000000004;
            powers.add (PortableMath::power (g, 5));
            powers.add (PortableMath::power (h, 4));
            for (int skip = 0; skip < 7; ++skip)
                g = nextUp (g);
        }
        powers.print ("powers of controls from 0 to 1");
    }
    return 0;
}
