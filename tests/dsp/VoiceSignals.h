#pragma once

// Helpers of the voice's tests: driving a voice over a whole signal and taking the
// spectrum of what comes out.

#include "HartleyTransform.h"
#include "Signals.h"
#include "VocoderVoice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voicetest
{
    struct Stereo
    {
        std::vector<float> channel[2];
        int length() const { return (int) channel[0].size(); }
    };

    /** Feeds the signal through the voice one frame per call; with one channel the
        second output slot is left as it was. */
    inline Stereo run (VocoderVoice& voice, const Stereo& in, int numChannels)
    {
        Stereo out;
        out.channel[0].resize ((size_t) in.length());
        out.channel[1].resize ((size_t) in.length());
        for (int t = 0; t < in.length(); ++t)
        {
            const float frameIn[2] = { in.channel[0][(size_t) t],
                                       numChannels > 1 ? in.channel[1][(size_t) t] : 0.0f };
            float frameOut[2] = { 0.0f, 0.0f };
            voice.processFrame (frameIn, frameOut, numChannels);
            out.channel[0][(size_t) t] = frameOut[0];
            out.channel[1][(size_t) t] = frameOut[1];
        }
        return out;
    }

    inline std::vector<float> runMono (VocoderVoice& voice, const std::vector<float>& in)
    {
        Stereo s;
        s.channel[0] = in;
        s.channel[1].assign (in.size(), 0.0f);
        return run (voice, s, 1).channel[0];
    }

    /** Amplitude spectrum of x[from .. from + 32768) under a Hann window, scaled so a
        sine of amplitude A peaks near A. Uses the Hartley transform, which the transform
        tests check against a direct one. */
    struct Spectrum
    {
        static constexpr int size = 32768;
        double sampleRate = 0.0;
        std::vector<double> amplitude; // per bin, size / 2 bins

        double binHz() const { return sampleRate / size; }
    };

    inline Spectrum spectrumOf (const std::vector<float>& x, int from, double sampleRate)
    {
        const int n = Spectrum::size;
        std::vector<float> frame ((size_t) n);
        double windowSum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (signals::twoPi * i / n);
            windowSum += w;
            frame[(size_t) i] = (float) (w * x[(size_t) (from + i)]);
        }
        HartleyTransform t (n);
        t.forward (frame.data());
        Spectrum s;
        s.sampleRate = sampleRate;
        s.amplitude.resize ((size_t) n / 2);
        // Pair (re, im) = (1 + i) X[k], so |X[k]| = |pair| / sqrt 2.
        for (int k = 0; k < n / 2; ++k)
        {
            const double re = frame[(size_t) k], im = frame[(size_t) (k + n / 2)];
            s.amplitude[(size_t) k] = 2.0 * std::sqrt ((re * re + im * im) / 2.0) / windowSum;
        }
        return s;
    }

    struct Partial { double hz; double amplitude; };

    /** The strongest component within `spread` (relative) of `hz`, its frequency and
        level refined by a parabola through the log amplitudes of its bin and the two
        beside it (which takes out most of the window's scalloping loss). */
    inline Partial partialNear (const Spectrum& s, double hz, double spread)
    {
        const int lo = std::max (1, (int) std::floor (hz * (1.0 - spread) / s.binHz()));
        const int hi = std::min ((int) s.amplitude.size() - 2, (int) std::ceil (hz * (1.0 + spread) / s.binHz()));
        int best = lo;
        for (int k = lo; k <= hi; ++k)
            if (s.amplitude[(size_t) k] > s.amplitude[(size_t) best])
                best = k;
        const double a = std::log (s.amplitude[(size_t) best - 1] + 1e-30);
        const double b = std::log (s.amplitude[(size_t) best] + 1e-30);
        const double c = std::log (s.amplitude[(size_t) best + 1] + 1e-30);
        const double denominator = a - 2.0 * b + c;
        const double offset = denominator < 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        return { (best + offset) * s.binHz(), std::exp (b - 0.25 * (a - c) * offset) };
    }
}
