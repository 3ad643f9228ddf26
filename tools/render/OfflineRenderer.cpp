#include "OfflineRenderer.h"

#include <iostream>

juce::MidiMessageSequence readMidiFileInSamples (const juce::File& file, double sampleRate)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;

    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        juce::ConsoleApplication::fail ("marrowtide-render: cannot read the MIDI file " + file.getFullPathName(), 1);

    midiFile.convertTimestampTicksToSeconds();

    juce::MidiMessageSequence events;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        for (auto* holder : *midiFile.getTrack (t))
        {
            auto message = holder->message;
            if (message.getChannel() == 0)  // meta and system events carry nothing for the plug-in
                continue;
            message.setTimeStamp (std::round (message.getTimeStamp() * sampleRate));
            events.addEvent (message);
        }
    }
    events.sort();
    return events;
}

juce::int64 renderOffline (juce::AudioPluginInstance& instance,
                           const AudioInput& input,
                           const juce::MidiMessageSequence& midi,
                           const OfflineRender& how,
                           AtomicWavWriter& output)
{
    const int numChannels = input.getNumChannels();
    const juce::int64 total = input.getLengthInSamples() + how.latency;
    const juce::int64 skip = how.trimLatency ? how.latency : 0;

    juce::AudioBuffer<float> buffer (numChannels, how.blockSize);
    juce::MidiBuffer midiBlock;
    int nextEvent = 0;
    int shownPercent = -1;
    juce::int64 written = 0;

    for (juce::int64 position = 0; position < total;)
    {
        midiBlock.clear();
        while (nextEvent < midi.getNumEvents()
               && (juce::int64) midi.getEventTime (nextEvent) <= position)
            midiBlock.addEvent (midi.getEventPointer (nextEvent++)->message, 0);

        auto blockEnd = std::min (total, position + how.blockSize);
        if (nextEvent < midi.getNumEvents())
            blockEnd = std::min (blockEnd, (juce::int64) midi.getEventTime (nextEvent));
        const int numSamples = (int) (blockEnd - position);

        buffer.setSize (numChannels, numSamples, false, false, true);
        input.read (buffer, position, numSamples);
        instance.processBlock (buffer, midiBlock);

        // Only the part of the block after the trimmed latency is kept.
        const int from = (int) juce::jlimit<juce::int64> (0, numSamples, skip - position);
        output.write (buffer, from, numSamples - from);
        written += numSamples - from;
        position = blockEnd;

        if (how.showProgress)
        {
            const int percent = (int) (100 * position / total) / 5 * 5;
            if (percent != shownPercent)
            {
                shownPercent = percent;
                std::cerr << "\rRendering " << percent << "%" << std::flush;
            }
        }
    }

    if (how.showProgress)
        std::cerr << "\n";

    const int ignored = midi.getNumEvents() - nextEvent;
    if (ignored > 0)
        std::cerr << "marrowtide-render: " << ignored << " MIDI event(s) after the end of the audio were not used\n";

    return written;
}
