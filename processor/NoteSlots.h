#pragma once

#include "NoteSlot.h"
#include <cstdint>

/** The 8 note slots and their lives: a slot is taken on note-on (waiting out
    the latency below gain 0, then fading in), taken back if its key is struck
    again while it fades out, released on note-off and freed once its fade-out
    ends. The MIDI handlers and the per-sample step drive it; the engine reads
    the slots every sample. Audio thread only (prepareToPlay aside).
*/
class NoteSlots
{
public:
    static constexpr int count = 8;

    /** Slot `index` starts `key` (MIDI note - 36) at `semitones` from note 60,
        rising by `gainStep` per sample after `latency` silent samples. */
    void start (int index, int32_t key, float semitones, float gainStep, int32_t latency) noexcept;

    /** The active slot holding `key`, or -1. */
    int find (int32_t key) const noexcept;

    /** The first inactive slot, or -1 when all are taken. */
    int firstFree() const noexcept;

    /** A slot fading out rises again from its current gain; returns whether
        it was fading out (a held slot stays as it is). */
    bool takeBack (int index, float gainStep) noexcept;

    /** Every slot that holds `key` starts falling by `gainStep` (negative);
        returns whether any did. */
    bool release (int32_t key, float gainStep) noexcept;

    /** One sample of every active slot's fade, in slot order (multi mode). */
    void advanceFades() noexcept;

    /** Single mode: slot 0 carries no note of its own (the wheel does). */
    void holdSingle() noexcept { slots[0].semitones = 0.0f; }

    /** All slots inactive, slot 0 at no shift. */
    void freeAll() noexcept;

    const NoteSlot& operator[] (int index) const noexcept { return slots[index]; }
    NoteSlot& operator[] (int index) noexcept { return slots[index]; }
    const NoteSlot* begin() const noexcept { return slots; }
    const NoteSlot* end() const noexcept { return slots + count; }
    NoteSlot* begin() noexcept { return slots; }
    NoteSlot* end() noexcept { return slots + count; }

private:
    NoteSlot slots[count];
};
