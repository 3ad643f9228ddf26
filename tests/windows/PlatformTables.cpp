// Prints a fingerprint of every value the sound takes from computed tables and
// functions rather than from arithmetic on the signal: the transform's twiddles
// at every length, the voice's window, band weights and envelope coefficients at
// every rate band, the shift ratio of every float exponent a wheel or note can
// reach, and the wheel physics' powers. Built for Linux and for Windows; the
// Windows build's tests run both and require the same output, line for line.

#include "HartleyTransform.h"
#include "PortableMath.h"
#include "RateBands.h"
#include "VocoderVoice.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

        void print (const char* name, double detail = 0.0) const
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

    // Every float exponent from -8 to 8: shifts of up to 138 semitones either way, more than
    // a wheel's range, its note offset and a note together can reach.
    {
        Fingerprint ratios;
        for (float x = -8.0f; x <= 8.0f; x = nextUp (x))
            ratios.add (RateBands::ratioForExponent (x));
        ratios.print ("ratios of exponents from -8 to 8");
    }

    // The gravity and smooth controls' powers, at every float from 0 to 1.
    {
        Fingerprint powers;
        for (float g = 0.0f; g <= 1.0f; g = nextUp (g))
        {
            const double h = PortableMath::power (1.0 - g, 3) * 1.7 + 0.30000000000000004;
            powers.add (PortableMath::power (g, 5));
            powers.add (PortableMath::power (h, 4));
        }
        powers.print ("powers of controls from 0 to 1");
    }
    return 0;
}
