#pragma once

// Helpers for driving the built Marrowtide.vst3 through JUCE's VST3 hosting,
// the way a DAW does: scan, instantiate, prepare, process, save and restore.

#include "Vst3Hosting.h"
#include "Signals.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include <vector>

namespace hosted
{
    /** The rate most host tests run at, and the latency the plug-in reports there
        (as at any rate up to 48 kHz). */
    constexpr double rate = 44100.0;
    constexpr int latency = 2048;

    /** The bundle this build made. */
    juce::File bundle();

    /** The module file inside the bundle: what JUCE's VST3 hosting scans and
        loads on Windows, where it does not take the bundle folder itself. */
    juce::File moduleFile();

    /** The bundle's one plug-in, as the VST3 scan describes it; empty when the scan fails. */
    std::unique_ptr<juce::PluginDescription> describe();

    /** A new instance, prepared at the given rate and block size. */
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 44100.0, int blockSize = 512);

    /** The host-side parameter with this name, or nullptr. */
    using hosting::parameter;

    /** Sets a parameter (normalised value) as a host's automation would. */
    void set (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue);

    using hosting::pump;
    using hosting::pumpUntil;

    /** Whether a display is there to show editors on. */
    bool haveDisplay();

    /** Hands pending parameter changes to the plug-in in a silent block, then
        prepares it afresh: the wheels then rest on their targets and the
        MIDI mode follows "Toggle MIDI", as after a host restores a session. */
    void settle (juce::AudioPluginInstance& instance, double sampleRate, int blockSize = 512);

    /** Processes input through the instance block by block and returns the output;
        midi holds events at sample positions of the whole input. */
    juce::AudioBuffer<float> run (juce::AudioPluginInstance& instance,
                                  const juce::AudioBuffer<float>& input,
                                  const juce::MidiBuffer& midi = {},
                                  int blockSize = 512);

    /** The component state as the VST3 layer wrote it ("VstW" ...), taken out of
        JUCE's host-side wrapper; empty when it is not there. */
    juce::MemoryBlock componentState (juce::AudioPluginInstance& instance);

    /** Builds a host-side state around component bytes (the inverse of componentState). */
    juce::MemoryBlock hostStateWithComponent (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component);

    /** Name of the option that makes the test executable run the editor check
        as a child process (see EditorInHostTest.cpp). */
    inline constexpr const char* editorChildOption = "--editor-in-host-child";
    inline constexpr const char* leakChildOption = "--leak-on-purpose-child";
    int runEditorInHostChild();
    int runLeakOnPurposeChild();

    /** The same signal on every channel of a new buffer. */
    juce::AudioBuffer<float> buffer (const std::vector<float>& signal, int numChannels = 2);

    /** One channel of a buffer, for the shared measurements. */
    signals::Samples channel (const juce::AudioBuffer<float>& buffer, int channel);
}

namespace signals
{
    /** The factor by which the plug-in moves a steady tone for a shift in
        semitones at transform length n. A tone's phase advance per analysis hop
        is replayed per synthesis hop, and both hops are whole samples (the
        synthesis frame N / ratio and the analysis frame ratio x N truncated,
        then an eighth of it truncated), so the factor differs from
        2^(semitones / 12) by a few cents: +5 semitones at n = 2048 gives
        256 / 191, about 7 cents sharp. */
    double toneShiftFactor (double semitones, int n);
}
