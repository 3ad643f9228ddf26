/*
 * Drives the processor with MIDI through the fixture and checks how note-ons, note-offs, pitch
 * bend and other messages reach its note slots, lit keys, activity light and main wheel. In multi
 * mode (midiOptions 0) each note takes a slot that waits out the latency, fades in, and fades out
 * on release. In single mode (midiOptions 1) the main wheel follows the latest note. Each test
 * feeds events through block(), which puts them all into one processBlock call, and reads state
 * back through slot() and litKeys() between calls.
 */
#include "ProcessorFixture.h"

using juce::MidiMessage;

class MidiTest : public ProcessorFixture
{
protected:
    // Every test that uses it prepares at 44100 Hz, so the waits built on it only hold at that
    // rate.
    static constexpr int n = 2048;             // the latency at 44.1 kHz
    // A fade moves the gain by 15 / 44100 per sample, so going from 0 to 1 takes 2940 samples;
    // tests wait this long, sometimes with a margin, for a fade to finish.
    static constexpr int fadeSamples = 2940;   // 44100 / 15

    // The mode is set before prepare, so the processor starts in it: true writes 1 (single note),
    // false writes 0 (one slot per note).
    void prepareInMode (bool single)
    {
        setPlain ("midiOptions", single ? 1.0f : 0.0f);
        prepare (44100.0);
    }

    /** One block of `samples` silent samples with the events at its start (and at `laterPosition`). */
    void block (std::vector<MidiMessage> events, int samples = 1, std::vector<MidiMessage> later = {}, int laterPosition = 0)
    {
        // Events at position 0 land on the block's first sample and the later ones at
        // laterPosition, which must be below samples or run() drops them. Because run() gets the
        // whole length as its block size, every event reaches a single processBlock call.
        std::vector<std::pair<int, MidiMessage>> midi;
        for (auto& e : events)
            midi.emplace_back (0, e);
        for (auto& e : later)
            midi.emplace_back (laterPosition, e);
        // With samples 0 the signal would be empty and run() would call processBlock not at all,
        // so the default is one sample.
        run (std::vector<std::vector<float>> (2, std::vector<float> ((size_t) samples, 0.0f)), std::max (samples, 1), midi);
    }

    // runSilence works in 512-sample blocks, so a long wait also crosses block boundaries.
    void silence (int samples) { runSilence (samples); }

    // Velocity 100 keeps it a real note-on; velocity 0 would count as a note-off, as the last test
    // shows.
    static MidiMessage on (int note, int channel = 1) { return MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
    static MidiMessage off (int note) { return MidiMessage::noteOff (1, note); }

    // Reads the processor's slot array directly, with no check on i.
    const NoteSlot& slot (int i) const { return processor->getNoteSlots()[i]; }

    std::vector<int> litKeys() const
    {
        // Scans keys in ascending order, so the result can be compared with a sorted vector.
        std::vector<int> keys;
        for (int k = 0; k < MarrowtideAudioProcessor::numKeys; ++k)
            if (processor->keyDown[k])
                keys.push_back (k);
        return keys;
    }
};

TEST_F (MidiTest, MultiModeNotesTakeSlotsWaitOutTheLatencyThenRise)
{
    prepareInMode (false);
    // Both flags are cleared so the checks below see only what this block sets.
    processor->keyboardChanged = false;
    processor->midiActivity = 0.0f;

    block ({ on (60), on (64), on (67) });

    // A slot's key is note - 36 and its semitones note - 60: 60 gives key 24 and 0, 64 gives 28
    // and 4, 67 gives 31 and 7.
    const std::pair<int, float> expected[] { { 24, 0.0f }, { 28, 4.0f }, { 31, 7.0f } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (slot (i).active);
        // Slots fill in order, and each uses the voice with its own index.
        EXPECT_EQ (slot (i).voiceIndex, i);
        EXPECT_EQ (slot (i).key, expected[i].first);
        EXPECT_EQ (slot (i).semitones, expected[i].second);
        EXPECT_FLOAT_EQ (slot (i).gainStep, 15.0f / 44100.0f);
    }
    // Only three notes, so the fourth slot stays free.
    EXPECT_FALSE (slot (3).active);
    EXPECT_EQ (litKeys(), (std::vector<int> { 24, 28, 31 }));
    EXPECT_TRUE (processor->keyboardChanged);
    // A note-on turns the activity light full on.
    EXPECT_EQ (processor->midiActivity.load(), 1.0f);

    // One sample has run: silent for about N samples, then a rise over rate / 15 samples.
    silence (n - 3);
    // The one-sample block plus n - 3 samples makes n - 2 in all; the gain is still below zero, so
    // the note is silent.
    EXPECT_LT (slot (0).gain, 0.0f);
    silence (4);
    // Four more samples, n + 2 in all, and the gain has crossed zero into its audible rise.
    EXPECT_GT (slot (0).gain, 0.0f);
    silence (fadeSamples - 4);
    // At n + fadeSamples - 2 samples the rise is just short of full.
    EXPECT_LT (slot (0).gain, 1.0f);
    silence (4);
    // Four more and the fade is done: gain exactly 1 with the step cleared, so it rests there.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (slot (i).gain, 1.0f);
        EXPECT_EQ (slot (i).gainStep, 0.0f);
    }
}

TEST_F (MidiTest, MultiModeReleaseFadesOutAndFreesTheSlot)
{
    prepareInMode (false);
    block ({ on (64) });
    // Long enough for the wait and the whole fade-in, plus a margin.
    silence (n + fadeSamples + 10);
    ASSERT_EQ (slot (0).gain, 1.0f);

    block ({ off (64) });
    // The release fades out at the same rate the note rose.
    EXPECT_FLOAT_EQ (slot (0).gainStep, -15.0f / 44100.0f);
    // The key goes dark at once, although the note keeps fading.
    EXPECT_TRUE (litKeys().empty());

    // Struck again 10 ms into the fade: the slot is taken back, lit, and fades
    // in from the gain it has reached, with no second slot.
    silence (440);
    // 440 samples at 44.1 kHz are the 10 ms, about 440 downward steps below full.
    const float gainAtRestrike = slot (0).gain;
    ASSERT_LT (gainAtRestrike, 1.0f);
    processor->keyboardChanged = false;
    block ({ on (64) });
    EXPECT_TRUE (slot (0).active);
    EXPECT_FLOAT_EQ (slot (0).gainStep, 15.0f / 44100.0f);
    // The block ran one sample, so the gain sits one upward step above where it was struck.
    EXPECT_FLOAT_EQ (slot (0).gain, gainAtRestrike + 15.0f / 44100.0f);
    EXPECT_FALSE (slot (1).active);
    EXPECT_TRUE (processor->keyboardChanged);
    EXPECT_EQ (litKeys(), std::vector<int> { 28 });

    // A fade-in from below 1 reaches 1 within fadeSamples.
    silence (fadeSamples);
    EXPECT_EQ (slot (0).gain, 1.0f);

    block ({ off (64) });
    // After a full fade-out the slot is freed with its gain left at 0.
    silence (fadeSamples);
    EXPECT_FALSE (slot (0).active);
    EXPECT_EQ (slot (0).gain, 0.0f);

    // Once free, the key takes the lowest free slot again.
    block ({ on (50), on (64) });
    // 50 comes first and takes slot 0, then 64 takes slot 1: keys 14 and 28.
    EXPECT_EQ (slot (0).key, 14);
    EXPECT_EQ (slot (1).key, 28);
}

TEST_F (MidiTest, MultiModeReleaseWhileWaitingIsNeverHeard)
{
    // Both cases release the note long before its latency ends: 100 samples into a 200-sample
    // block, or after 1 + 500 samples.
    struct Case { const char* what; int laterPosition; int gapSamples; };
    const Case cases[] {
        { "note-off later in the same block", 100, 0 },
        { "note-off in a later block", 0, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh processor per case, so the first case's slots cannot carry into the second.
        processor = std::make_unique<MarrowtideAudioProcessor>();
        prepareInMode (false);

        if (c.gapSamples == 0)
        {
            block ({ on (72) }, 200, { off (72) }, c.laterPosition);
        }
        else
        {
            block ({ on (72) });
            silence (c.gapSamples);
            block ({ off (72) });
        }

        // A release during the wait frees the slot at once instead of fading it.
        EXPECT_FALSE (slot (0).active);
        EXPECT_EQ (slot (0).gain, 0.0f);

        // The voice never sounded: a long run of signal stays silent.
        const auto out = run ({ signals::noise (n * 3, 3), signals::noise (n * 3, 4) });
        // An RMS of exactly 0 means every output sample is zero, with no slot sounding.
        EXPECT_EQ (signals::rms (out[0], 0, (int) out[0].size()), 0.0);
    }
}

TEST_F (MidiTest, MultiModeIgnoresANinthNote)
{
    prepareInMode (false);
    // Eight notes fill slots 0 to 7 with keys 4 to 11.
    block ({ on (40), on (41), on (42), on (43), on (44), on (45), on (46), on (47) });
    processor->keyboardChanged = false;
    processor->midiActivity = 0.0f;

    // The ninth note finds no free slot and is dropped.
    block ({ on (50) });

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (slot (i).key, 4 + i);
    // Key 14 is where note 50 would light.
    EXPECT_FALSE (processor->keyDown[14]);
    EXPECT_FALSE (processor->keyboardChanged);
    EXPECT_EQ (processor->midiActivity.load(), 1.0f);  // the light shows every note-on
}

TEST_F (MidiTest, MultiModeNotesOutsideTheStripSoundButLightNothing)
{
    prepareInMode (false);
    block ({ on (30), on (90) });
    // Note 30 maps below the strip (key -6, -30 semitones) and note 90 above it (key 54 past the
    // top key 48); both take slots.
    EXPECT_EQ (slot (0).key, -6);
    EXPECT_EQ (slot (0).semitones, -30.0f);
    EXPECT_EQ (slot (1).key, 54);
    EXPECT_TRUE (slot (1).active);
    EXPECT_TRUE (litKeys().empty());
}

TEST_F (MidiTest, SingleModeMovesTheMainWheelAndLightsTheLatestNote)
{
    prepareInMode (true);

    block ({ on (60) });
    // The wheel's note offset is note - 60, so note 60 adds nothing.
    EXPECT_EQ (processor->wheels[0].noteOffset, 0.0);
    EXPECT_EQ (litKeys(), (std::vector<int> { 24 }));

    block ({ on (67) });
    EXPECT_EQ (processor->wheels[0].noteOffset, 7.0);
    EXPECT_EQ (litKeys(), (std::vector<int> { 31 }));  // 60 is held but no longer lit
    // Single mode keeps slot 0 on the latest note's key.
    EXPECT_EQ (slot (0).key, 31);

    block ({ off (67) });
    EXPECT_EQ (processor->wheels[0].noteOffset, 7.0);  // the pitch stays at the last note
    EXPECT_TRUE (litKeys().empty());
    EXPECT_EQ (slot (0).semitones, 0.0f);  // held at 0: the note reaches the sound through the wheel

    // The puck travels there: +7 semitones on a 12-semitone wheel.
    silence (44100 * 3);
    // Three seconds give the puck time to settle on its target.
    EXPECT_NEAR ((processor->wheels[0].position - 0.5) * processor->wheels[0].range, 7.0, 1e-6);
}

TEST_F (MidiTest, SingleModeStripEnds)
{
    prepareInMode (true);
    // The strip lights notes 36 to 84 as keys 0 to 48; 35 and 85 light nothing, yet the note
    // offset still follows every note.
    const std::pair<int, std::vector<int>> cases[] {
        { 36, { 0 } }, { 84, { 48 } }, { 85, {} }, { 35, {} }, { 60, { 24 } },
    };

    // All cases share one processor, and each note replaces the one before it.
    for (const auto& [note, lit] : cases)
    {
        block ({ on (note) });
        EXPECT_EQ (litKeys(), lit) << note;
        EXPECT_EQ (processor->wheels[0].noteOffset, (double) (note - 60));
    }
}

TEST_F (MidiTest, PitchBendSetsTheMainWheelParameter)
{
    // snap: the steps across the wheel, from "mainSnap" and "mainRange"; 0 with snap off.
    struct Case { int value; double snap; bool shift; float expected; };
    // With v = value / 16383, snapping gives trunc((v - 0.5) * steps) / steps + 0.5. For 48 steps,
    // 12000 gives v ≈ 0.7325, 0.2325 * 48 ≈ 11.16, truncated to 11.
    const Case cases[] {
        { 8192,  0.0,  false, 8192.0f / 16383.0f },   // 0.50003, not 0.5
        { 8192,  12.0, false, 0.5f },
        { 12000, 12.0, false, (float) (2.0 / 12.0 + 0.5) },  // 2.79 semitones truncate to 2
        { 12000, 12.0, true,  (float) (12000.0 / 16383.0) },
        { 3000,  12.0, false, (float) (-3.0 / 12.0 + 0.5) }, // -3.8 truncates toward the centre
        { 0,     12.0, false, 0.0f },
        { 16383, 12.0, false, 1.0f },
        { 0,     0.0,  false, 0.0f },
        { 16383, 0.0,  false, 1.0f },
        { 12000, 48.0, false, (float) (11.0 / 48.0 + 0.5) },
    };

    // Counts change gestures on parameter index 2, mainWheelPar, so each pitch bend must open and
    // close exactly one gesture.
    struct Gestures : juce::AudioProcessorListener
    {
        int begun = 0, ended = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun += index == 2; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended += index == 2; }
    } gestures;

    prepareInMode (true);
    processor->addListener (&gestures);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.value << " snap " << c.snap << " shift " << c.shift);
        // The plain mainRange value is the index of c.snap in rangeSemitones, so the step count
        // comes out equal to c.snap.
        setPlain ("mainSnap", c.snap > 0.0 ? 1.0f : 0.0f);
        if (c.snap > 0.0)
            setPlain ("mainRange", (float) (std::find (rangeSemitones.begin(), rangeSemitones.end(), c.snap)
                                            - rangeSemitones.begin()));
        // With shift held, the bend bypasses snapping and the raw value goes through.
        processor->shiftHeld = c.shift;
        processor->midiActivity = 0.0f;

        // Channel 3: pitch bend counts on any channel.
        block ({ MidiMessage::pitchWheel (3, c.value) });

        // The block applies snap and range, so getPitchBendSnap reports the steps in use.
        EXPECT_EQ (processor->getPitchBendSnap(), c.snap);
        EXPECT_FLOAT_EQ (parameter ("mainWheelPar").getValue(), c.expected);
        EXPECT_EQ (processor->midiActivity.load(), 1.0f);
    }

    processor->removeListener (&gestures);
    // One begin and one end per case, none left open.
    EXPECT_EQ (gestures.begun, (int) std::size (cases));
    EXPECT_EQ (gestures.ended, (int) std::size (cases));
}

TEST_F (MidiTest, ThePitchBendStepFollowsSnapAndRangeWithoutAnEditor)
{
    // "Pitch Snap" is a switch: on from 0.5, as its button shows it. The step
    // is the wheel's range in semitones, by the range's own index rule.
    struct Case { float snap, range; double steps; };
    const Case cases[] {
        { 1.0f, 3.0f, 12.0 }, { 0.0f, 3.0f, 0.0 }, { 0.5f, 0.0f, 2.0 }, { 0.49f, 5.0f, 0.0 },
        { 1.0f, 2.7f, 6.0 },  { 1.0f, 5.0f, 48.0 },
    };

    prepareInMode (true);
    EXPECT_EQ (processor->getPitchBendSnap(), 0.0);   // nothing applied before the first block
    block ({});
    EXPECT_EQ (processor->getPitchBendSnap(), 12.0);  // the defaults: snap on, 12 semitones

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "snap " << c.snap << " range " << c.range);
        // 0.5 counts as on and 0.49 as off; a range of 2.7 truncates to index 2, 6 semitones.
        setPlain ("mainSnap", c.snap);
        setPlain ("mainRange", c.range);
        block ({ MidiMessage::pitchWheel (1, 12000) });
        EXPECT_EQ (processor->getPitchBendSnap(), c.steps);

        const double v = 12000.0 / 16383.0;
        // With 12 steps, (0.7325 - 0.5) * 12 ≈ 2.79 truncates to 2, giving 2 / 12 + 0.5; with snap
        // off the raw v is kept.
        const double expected = c.steps > 0.0 ? std::trunc ((v - 0.5) * c.steps) / c.steps + 0.5 : v;
        EXPECT_FLOAT_EQ (parameter ("mainWheelPar").getValue(), (float) expected);
    }
}

TEST_F (MidiTest, AllNotesOffAndAllSoundOffReleaseEveryHeldNote)
{
    // Both fade every slot out as its own note-off would, on any channel.
    struct Case { bool single; MidiMessage message; };
    const Case cases[] {
        { false, MidiMessage::allNotesOff (1) },
        { false, MidiMessage::allSoundOff (16) },
        { true,  MidiMessage::allNotesOff (5) },
        { true,  MidiMessage::allSoundOff (1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << (c.single ? "single: " : "multi: ") << c.message.getDescription());
        // A fresh processor per case, so a previous release cannot leave slots fading.
        processor = std::make_unique<MarrowtideAudioProcessor>();
        prepareInMode (c.single);

        block ({ on (60), on (64), on (67) });
        // The wait plus the fade-in bring every held note to full gain.
        silence (n + fadeSamples);   // held at full gain
        ASSERT_FALSE (litKeys().empty());
        processor->keyboardChanged = false;

        block ({ c.message });
        EXPECT_TRUE (litKeys().empty());
        EXPECT_TRUE (processor->keyboardChanged);

        // Single mode sounds through slot 0 only, multi mode through one slot per note.
        const int sounding = c.single ? 1 : 3;
        for (int i = 0; i < sounding; ++i)
        {
            EXPECT_LT (slot (i).gainStep, 0.0f) << "slot " << i;
            EXPECT_TRUE (slot (i).active) << "slot " << i;
        }

        if (c.single)
        {
            // The pitch stays at the last note, as after its note-off.
            EXPECT_EQ (processor->wheels[0].noteOffset, 7.0);
            continue;
        }

        // Within fadeSamples every fade-out finishes and every slot is freed.
        silence (fadeSamples);
        for (const auto& s : processor->getNoteSlots())
            EXPECT_FALSE (s.active);
    }
}

TEST_F (MidiTest, PitchBendSteersTheWheelFromTheNextBlock)
{
    prepareInMode (true);
    // A 64-sample block; 16383 maps the parameter to exactly 1.
    block ({ MidiMessage::pitchWheel (1, 16383) }, 64);
    EXPECT_EQ (parameter ("mainWheelPar").getValue(), 1.0f);
    EXPECT_EQ (processor->wheels[0].value, 0.5);  // this block still smoothed toward 0.5

    silence (64);
    // The following block starts smoothing toward the new value.
    EXPECT_GT (processor->wheels[0].value, 0.5);
}

TEST_F (MidiTest, OtherMessagesAreIgnored)
{
    prepareInMode (false);
    processor->keyboardChanged = false;

    // A system-exclusive message, which must leave all state alone like the other three.
    const juce::uint8 sysex[] { 0xf0, 0x7d, 0x01, 0x02, 0xf7 };
    block ({ MidiMessage::controllerEvent (1, 7, 100),
             MidiMessage::aftertouchChange (1, 60, 20),
             MidiMessage (sysex, (int) sizeof (sysex)),
             MidiMessage::programChange (1, 4) });

    for (const auto& s : processor->getNoteSlots())
        EXPECT_FALSE (s.active);
    EXPECT_FALSE (processor->keyboardChanged);
    // None of these four lights the activity indicator.
    EXPECT_EQ (processor->midiActivity.load(), 0.0f);
    // The wheel parameter stays at its 0.5 default.
    EXPECT_EQ (parameter ("mainWheelPar").getValue(), 0.5f);

    // Any channel counts, and a note-on with velocity 0 is a note-off.
    block ({ on (62, 16) });
    // A note-on on channel 16 takes a slot like any other.
    EXPECT_TRUE (slot (0).active);
    block ({ MidiMessage::noteOn (9, 62, (juce::uint8) 0) });
    EXPECT_FALSE (slot (0).active);  // it was still waiting, so it is freed at once
}
