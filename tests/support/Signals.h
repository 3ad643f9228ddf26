#pragma once

// Test signals and the measurements the tests make on what comes out: one
// generator of each kind and one pitch estimator, shared by every test folder.
// Plain standard C++, so the DSP tests, the processor tests and the host tests
// (each with its own copy of JUCE) can all link it.

#include <cstddef>
#include <vector>

namespace signals
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    /** amplitude x sin (2 pi hz t / sampleRate + phase), worked in double, stored as float. */
    std::vector<float> sine (double hz, double sampleRate, int length, double amplitude = 0.5, double phase = 0.0);

    /** Deterministic white noise, uniform in -amplitude .. amplitude. */
    std::vector<float> noise (int length, unsigned seed, float amplitude = 0.5f);

    /** Samples to measure: a vector, or any channel given as a pointer and a length. */
    struct Samples
    {
        const float* data;
        std::size_t size;

        Samples (const std::vector<float>& x) : data (x.data()), size (x.size()) {}
        Samples (const float* x, int length) : data (x), size ((std::size_t) length) {}
    };

    /** The frequency of a steady tone in x[from .. to), from its first and last upward
        zero crossings, each placed by linear interpolation between two samples; 0 when
        there are fewer than two. */
    double zeroCrossingFrequency (Samples x, int from, int to, double sampleRate);

    /** How far `frequency` lies above `reference`, in cents. */
    double cents (double frequency, double reference);

    double rms (Samples x, int from, int to);
    float peak (Samples x, int from, int to);
}
