/*
 * Tracks each note slot's fade: start puts the gain below zero so the slot stays silent for the
 * latency, find and firstFree search the slots, takeBack and release change the per-sample step,
 * and advanceFades applies it, stopping at 1 or freeing the slot once the gain drops below 0.
 */
#include "NoteSlots.h"

void NoteSlots::start (int index, int32_t key, float semitones, float gainStep, int32_t latency) noexcept
{
    auto& slot = slots[index];
    slot.active = true;
    slot.voiceIndex = index;
    slot.key = key;
    slot.semitones = semitones;
    slot.gainStep = gainStep;
    // Silent until the voice has its first N samples of input: the fade starts with the sound.
    slot.gain = -slot.gainStep * (float) latency;
}

int NoteSlots::find (int32_t key) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (slots[i].active && slots[i].key == key)
            return i;

    return -1;
}

int NoteSlots::firstFree() const noexcept
{
    for (int i = 0; i < count; ++i)
        if (! slots[i].active)
            return i;

    return -1;
}

bool NoteSlots::takeBack (int index, float gainStep) noexcept
{
    auto& slot = slots[index];

    // Only a falling slot (negative step) is turned back; a rising or settled slot keeps its step,
    // so a repeated note-on does not restart its fade.
    if (slot.gainStep >= 0.0f)
        return false;

    slot.gainStep = gainStep;
    return true;
}

bool NoteSlots::release (int32_t key, float gainStep) noexcept
{
    bool any = false;

    // Inactive slots that last held the key fall too; they stay inactive.
    for (auto& slot : slots)
    {
        if (slot.key != key)
            continue;

        slot.gainStep = gainStep;
        any = true;
    }

    return any;
}

void NoteSlots::advanceFades() noexcept
{
    for (auto& slot : slots)
    {
        if (! slot.active)
            continue;

        if (slot.gainStep < 0.0f)
        {
            slot.gain += slot.gainStep;
            // A note released during its latency wait is already below 0, so it is freed on the
            // next sample.
            if (slot.gain < 0.0f)
            {
                slot.gain = 0.0f;
                slot.gainStep = 0.0f;
                slot.active = false;
            }
        }
        else if (slot.gainStep > 0.0f)
        {
            slot.gain += slot.gainStep;
            if (slot.gain >= 1.0f)
            {
                slot.gain = 1.0f;
                slot.gainStep = 0.0f;
            }
        }
    }
}

void NoteSlots::freeAll() noexcept
{
    for (auto& slot : slots)
        slot.active = false;

    // Slot 0 is left at no shift, the same as holdSingle leaves it.
    slots[0].semitones = 0.0f;
}
