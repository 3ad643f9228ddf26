#pragma once

#include "AudioFileIO.h"
#include <juce_audio_processors/juce_audio_processors.h>

/** Reads a MIDI file into one sequence of channel messages (notes,
    pitch-bend and the rest) time-stamped in samples at the given rate; fails
    with a clear message when the file cannot be read. */
juce::MidiMessageSequence readMidiFileInSamples (const juce::File& file, double sampleRate);

struct OfflineRender
{
    int latency = 0;            // samples the plug-in delays its output by
    bool trimLatency = false;   // drop the first latency samples of the output
    int blockSize = 512;
    bool showProgress = false;  // a percentage on stderr
};

/** Runs the whole input (and latency samples of silence after it, so that
    its end comes out) through a prepared instance, block by block, as an
    offline bounce does. A block ends where the next MIDI event begins, so
    every event reaches the plug-in at its own sample. Returns the number of
    sample frames written. */
juce::int64 renderOffline (juce::AudioPluginInstance& instance,
                           const AudioInput& input,
                           const juce::MidiMessageSequence& midi,
                           const OfflineRender& how,
                           AtomicWavWriter& output);
