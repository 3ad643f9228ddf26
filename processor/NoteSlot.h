#pragma once

#include <cstdint>

/** One held or fading MIDI note in multi mode. Written by the MIDI handlers
    and the per-sample fades and read by the engine, all on the audio thread. */
struct NoteSlot
{
    bool active = false;
    int32_t voiceIndex = 0;
    float gain = 0.0f;       // below 0 while the note waits out the latency
    float gainStep = 0.0f;   // +15/rate rising, -15/rate falling, 0 settled
    int32_t key = 0;         // MIDI note - 36, the key strip's index
    float semitones = 0.0f;  // MIDI note - 60
};
