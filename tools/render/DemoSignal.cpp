/*
 * Synthesises the demo by additive synthesis into a cleared stereo buffer. Each of the twelve
 * notes is a sum of decaying harmonics, shaped by an attack ramp and a release ramp, then panned.
 * Overlapping notes add together in the buffer.
 */
#include "DemoSignal.h"

#include <cmath>

juce::AudioBuffer<float> makeDemoSignal (double sampleRate)
{
    // An A-minor figure, one note every 0.4 s, the last one held.
    static constexpr int notes[] = { 57, 60, 64, 69, 67, 64, 60, 64, 62, 59, 55, 57 };
    static constexpr int numNotes = (int) std::size (notes);
    const double noteSeconds = 0.4;
    const double lastNoteSeconds = 1.2;
    // With 12 notes the length is 0.4 × 11 + 1.2 = 5.6 s, which is 268800 samples at 48 kHz.
    const double totalSeconds = noteSeconds * (numNotes - 1) + lastNoteSeconds;

    const int totalSamples = (int) std::ceil (totalSeconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, totalSamples);
    buffer.clear();

    const double nyquist = 0.5 * sampleRate;

    for (int n = 0; n < numNotes; ++n)
    {
        // Converts the MIDI note to Hz, with note 69 at 440 Hz; note 57 gives 220 Hz.
        const double frequency = 440.0 * std::pow (2.0, (notes[n] - 69) / 12.0);
        const int start = (int) std::lround (n * noteSeconds * sampleRate);
        const double length = (n == numNotes - 1 ? lastNoteSeconds : noteSeconds * 1.5);
        // Every note but the last rings for 0.6 s, so it overlaps the next note by 0.2 s. The end
        // is clamped so that no note runs past the buffer.
        const int end = std::min (totalSamples, start + (int) (length * sampleRate));
        // Alternate the notes a little left and right.
        const float pan = (n % 2 == 0) ? 0.35f : 0.65f;
        // Constant-power pan: a pan of 0.35 gives gains of about 0.85 on the left and 0.52 on the
        // right.
        const float gainL = std::cos (pan * juce::MathConstants<float>::halfPi);
        const float gainR = std::sin (pan * juce::MathConstants<float>::halfPi);

        for (int i = start; i < end; ++i)
        {
            const double t = (i - start) / sampleRate;
            // A quick attack, then a decay in which the upper harmonics die first.
            const double attack = std::min (1.0, t / 0.004);
            // Falls linearly to 0 over the last 0.05 s before the note's end.
            const double release = std::min (1.0, (end - i) / (0.05 * sampleRate));
            double sample = 0.0;
            // Stops at the 24th harmonic or at Nyquist, whichever comes first. At 48 kHz a 220 Hz
            // note keeps all 24 harmonics, the highest at 5280 Hz.
            for (int h = 1; h <= 24 && h * frequency < nyquist; ++h)
            {
                // Harmonic 1 decays as e^(-3.4 t) and harmonic 10 as e^(-11.5 t).
                const double decay = std::exp (-t * (2.5 + 0.9 * h));
                sample += decay * std::sin (juce::MathConstants<double>::twoPi * h * frequency * t) / h;
            }
            const float value = (float) (0.28 * attack * release * sample);
            buffer.addSample (0, i, value * gainL);
            buffer.addSample (1, i, value * gainR);
        }
    }

    return buffer;
}
