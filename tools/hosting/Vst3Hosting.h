#pragma once

// Driving a VST3 plug-in through JUCE's VST3 hosting the way a DAW does: its
// scan of a bundle, instantiation, parameters, and the message loop that
// carries what the plug-in reports later (its latency among it).

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

namespace hosting
{
    /** The module file inside a bundle for this platform: what JUCE's VST3 hosting
        opens on Windows, where it does not take the bundle folder itself. */
    juce::File moduleFile (const juce::File& bundle);

    /** The plug-ins a VST3 scan finds in the bundle; none when it holds none. */
    juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle);

    /** An instance of a plug-in the scan described, created for the given rate
        and block size but not yet prepared; nothing, with the reason in error,
        when it cannot be created. */
    std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description,
                                                           double sampleRate,
                                                           int blockSize,
                                                           juce::String& error);

    /** The host-side parameter with this name, or nullptr. The VST3 layer shows
        a host names, not string IDs; where the parameter is expected at an
        index, that one is tried first. */
    juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& instance,
                                              const juce::String& name,
                                              int expectedIndex = -1);

    /** One block of silence without MIDI, which hands the plug-in the parameter
        changes made since its last block. */
    void runSilentBlock (juce::AudioPluginInstance& instance, int numChannels, int blockSize);

    /** Lets what the plug-in reported reach the host, then prepares it afresh, as
        a host does after restoring a session: the wheels then rest on their
        targets and the signal path is empty. */
    void prepareAfresh (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

    /** Runs the message loop for the given time. */
    void pump (int milliseconds);

    /** Runs the message loop until the condition holds or the time is up; returns the condition. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 3000);
}
