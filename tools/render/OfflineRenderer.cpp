#include "OfflineRenderer.h"

#include "ProgressLine.h"
#include <algorithm>
#include <iostream>
#include <vector>

namespace
{
    // JUCE's VST3 hosting hands the plug-in at most this many events with one
    // block (the limit Steinberg's host checker sets) and drops the rest, as a
    // DAW hosting through it would.
    constexpr int vst3EventsPerBlock = 2048;

    /** The channel messages of every track, time-stamped in samples, in time
        order (at one time, in the order of the tracks and then of each track).
        A note-on for a key already sounding gets a note-off just before it, as
        JUCE's own pairing gives; that pairing inserts into the middle of the
        track and takes minutes on a file of a few hundred thousand events at one
        instant, so it is done here in one pass. */
    std::vector<juce::MidiMessage> channelMessagesInSamples (const juce::MidiFile& midiFile, double sampleRate)
    {
        std::vector<juce::MidiMessage> events;

        for (int t = 0; t < midiFile.getNumTracks(); ++t)
        {
            // By channel and key byte (a damaged file may hold a key above 127).
            std::vector<bool> sounding (16 * 256, false);

            for (auto* holder : *midiFile.getTrack (t))
            {
                auto message = holder->message;
                if (message.getChannel() == 0)  // meta and system events carry nothing for the plug-in
                    continue;

                const auto seconds = message.getTimeStamp();
                const auto key = (size_t) (message.getChannel() - 1) * 256 + (size_t) message.getNoteNumber();
                if (message.isNoteOn())
                {
                    if (sounding[key])
                        events.push_back (juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber())
                                              .withTimeStamp (std::round (seconds * sampleRate)));
                    sounding[key] = true;
                }
                else if (message.isNoteOff())
                {
                    sounding[key] = false;
                }

                message.setTimeStamp (std::round (seconds * sampleRate));
                events.push_back (std::move (message));
            }
        }

        std::stable_sort (events.begin(), events.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                          { return a.getTimeStamp() < b.getTimeStamp(); });
        return events;
    }

    /** A buffer's events, all at or after the last one already in it, added in
        time order. MidiBuffer::addEvent looks for its place from the first event
        on, so filling one block with n events at one instant would take n * n / 2
        steps; appended whole, each takes one. JUCE lays a buffer out as its events
        one after another in time order; on the first use that is checked against
        addEvent, and should a JUCE lay it out otherwise, addEvent is used. */
    class MidiBlockFiller
    {
    public:
        void add (juce::MidiBuffer& block, const juce::MidiMessage& message, int sample)
        {
            static const bool appendingWorks = appendingMatchesAddEvent();
            if (! appendingWorks)
            {
                block.addEvent (message, sample);
                return;
            }

            single.clear();
            single.addEvent (message, sample);
            block.data.addArray (single.data);
        }

    private:
        static bool appendingMatchesAddEvent()
        {
            const juce::MidiMessage events[] = { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                                                 juce::MidiMessage::pitchWheel (2, 9000),
                                                 juce::MidiMessage::noteOff (1, 60) };
            juce::MidiBuffer expected, appended, single;
            for (int i = 0; i < 3; ++i)
            {
                expected.addEvent (events[i], i / 2 * 7);
                single.clear();
                single.addEvent (events[i], i / 2 * 7);
                appended.data.addArray (single.data);
            }
            return appended.data == expected.data;
        }

        juce::MidiBuffer single;
    };
}

juce::MidiMessageSequence readMidiFileInSamples (const juce::File& file, double sampleRate)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;

    if (! stream.openedOk() || ! midiFile.readFrom (stream, false))
        juce::ConsoleApplication::fail ("marrowtide-render: cannot read the MIDI file " + file.getFullPathName(), 1);

    midiFile.convertTimestampTicksToSeconds();

    // In time order, so that each event goes at the sequence's end at once.
    juce::MidiMessageSequence sequence;
    for (auto& message : channelMessagesInSamples (midiFile, sampleRate))
        sequence.addEvent (message);
    return sequence;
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
    MidiBlockFiller filler;
    ProgressLine progress;
    int nextEvent = 0;
    juce::int64 undelivered = 0;
    juce::int64 written = 0;

    for (juce::int64 position = 0; position < total;)
    {
        midiBlock.clear();
        int eventsInBlock = 0;
        while (nextEvent < midi.getNumEvents()
               && (juce::int64) midi.getEventTime (nextEvent) <= position)
        {
            filler.add (midiBlock, midi.getEventPointer (nextEvent++)->message, 0);
            ++eventsInBlock;
        }
        undelivered += std::max (0, eventsInBlock - vst3EventsPerBlock);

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
            progress.show (position, total);
    }

    progress.finish();

    if (undelivered > 0)
        std::cerr << "marrowtide-render: " << undelivered << " MIDI event(s) did not reach the plug-in: more than "
                  << vst3EventsPerBlock << " fell at one instant, and a VST3 block carries no more\n";

    const int ignored = midi.getNumEvents() - nextEvent;
    if (ignored > 0)
        std::cerr << "marrowtide-render: " << ignored << " MIDI event(s) after the end of the audio were not used\n";

    return written;
}
