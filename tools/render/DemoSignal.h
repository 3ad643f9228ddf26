#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The demo that the render tool uses when it is given no input: a short
    stereo melody of plucked, string-like tones whose harmonics make a pitch
    shift easy to hear. The same every time. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate);
