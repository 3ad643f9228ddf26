/*
 * Makes test tones and seeded noise and measures output: pitch from upward zero crossings, cents,
 * RMS and peak over a half-open sample range [from, to).
 */
#include "Signals.h"

#include <cmath>
#include <algorithm>
#include <random>

namespace signals
{
    std::vector<float> sine (double hz, double sampleRate, int length, double amplitude, double phase)
    {
        std::vector<float> x ((std::size_t) length);
        for (int i = 0; i < length; ++i)
            x[(std::size_t) i] = (float) (amplitude * std::sin (twoPi * hz * i / sampleRate + phase));
        return x;
    }

    std::vector<float> noise (int length, unsigned seed, float amplitude)
    {
        // The same seed gives the same samples under one standard library.
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-amplitude, amplitude);
        std::vector<float> x ((std::size_t) length);
        for (auto& v : x)
            v = dist (rng);
        return x;
    }

    double zeroCrossingFrequency (Samples x, int from, int to, double sampleRate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;
        // Starting at from + 1 keeps both samples of each pair inside the range.
        for (int i = from + 1; i < to; ++i)
        {
            const double a = x.data[i - 1], b = x.data[i];
            if (a < 0.0 && b >= 0.0)
            {
                // Linear interpolation: a = -0.2, b = 0.6 puts the crossing 0.25 past sample i -
                // 1.
                const double t = (i - 1) + a / (a - b);
                if (crossings == 0)
                    first = t;
                last = t;
                ++crossings;
            }
        }
        if (crossings < 2)
            return 0.0;
        // The count minus one gives the whole periods between the first and last crossing: 3
        // crossings at 10 and 210 at 44.1 kHz give 2 × 44100 / 200 = 441 Hz.
        return (crossings - 1) * sampleRate / (last - first);
    }

    double cents (double frequency, double reference)
    {
        return 1200.0 * std::log2 (frequency / reference);
    }

    double rms (Samples x, int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) x.data[i] * x.data[i];
        return std::sqrt (sum / (to - from));
    }

    float peak (Samples x, int from, int to)
    {
        // Starting at zero makes an empty range give 0.
        float largest = 0.0f;
        for (int i = from; i < to; ++i)
            largest = std::max (largest, std::abs (x.data[i]));
        return largest;
    }
}
