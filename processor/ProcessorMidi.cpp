#include "PluginProcessor.h"
#include <cmath>

namespace
{
    // keyDown entries that MIDI lights: MIDI notes 36 to 84.
    constexpr int lastLitKey = 48;

    bool isLitKey (int key) noexcept { return key >= 0 && key <= lastLitKey; }
}

void MarrowtideAudioProcessor::handleMidiMessage (juce::MidiMessage message)
{
    if (message.isNoteOn (false))
    {
        noteOn (message.getNoteNumber(), message.getVelocity());
        midiActivity.exchange (1.0f);
    }

    if (message.isNoteOff (true))
    {
        noteOff (message.getNoteNumber());
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        allNotesOff();
    }
    else if (message.isPitchWheel())
    {
        handlePitchBend (message.getPitchWheelValue());
        midiActivity.exchange (1.0f);
    }
}

void MarrowtideAudioProcessor::noteOn (int note, int velocity)
{
    if (velocity == 0)
    {
        noteOff (note);
        return;
    }

    const int key = note - 36;
    const auto semitones = (float) (key - 24);
    const float riseStep = 15.0f / engine->sampleRate;
    int slotIndex = 0;

    if (singleNoteMode)
    {
        // Only the latest note is lit.
        if (isLitKey (noteSlots[0].key))
            keyDown[noteSlots[0].key] = false;

        wheels[0].noteOffset = (double) semitones;
    }
    else if (const int held = noteSlots.find (key); held >= 0)
    {
        // Struck again while it fades out: the slot is taken back and fades in
        // from where it stands, so fast repeated notes are not dropped. A key
        // still held is left as it is.
        if (noteSlots.takeBack (held, riseStep))
        {
            if (isLitKey (key))
                keyDown[key] = true;

            keyboardChanged = true;
        }

        return;
    }
    else
    {
        slotIndex = noteSlots.firstFree();

        if (slotIndex < 0)
            return;
    }

    noteSlots.start (slotIndex, key, semitones, riseStep, engine->fftSize);

    if (isLitKey (key))
        keyDown[key] = true;

    keyboardChanged = true;
}

void MarrowtideAudioProcessor::noteOff (int note)
{
    const int key = note - 36;

    if (noteSlots.release (key, -15.0f / engine->sampleRate) && isLitKey (key))
        keyDown[key] = false;

    keyboardChanged = true;
}

void MarrowtideAudioProcessor::allNotesOff()
{
    // A host's panic or transport stop: nothing may keep sounding. All Sound
    // Off fades out too rather than cutting: a fade of 67 ms is silent soon
    // enough and leaves no click. In single mode slot 0 is the one note.
    const int slots = singleNoteMode ? 1 : numNoteSlots;

    for (int i = 0; i < slots; ++i)
        if (noteSlots[i].active)
            noteOff (noteSlots[i].key + 36);
}

void MarrowtideAudioProcessor::handlePitchBend (int value)
{
    double v = (double) value / 16383.0;
    const double steps = pitchBendSnap;

    // The framework's modifier state belongs to the message thread; an open
    // editor keeps shiftHeld current, so Shift frees a bend only while one is.
    if (steps > 0.0 && ! shiftHeld)
        v = std::trunc ((v - 0.5) * steps) / steps + 0.5;

    mainWheelParameter->beginChangeGesture();
    mainWheelParameter->setValueNotifyingHost ((float) v);
    mainWheelParameter->endChangeGesture();
}
