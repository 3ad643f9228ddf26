#pragma once

#include "NoteSlots.h"
#include "RingBuffer.h"
#include "VocoderVoice.h"
#include <cstdint>
#include <memory>

/** The sound engine: runs up to 8 vocoder voices per sample frame and holds
    the two rings that delay the dry signal by the latency N.

    Threads: constructed and prepared while no audio callback runs;
    processFrame() and the ring ticks run on the audio thread. `ready` guards
    against a frame arriving before or during prepare().
*/
class ShiftEngine
{
public:
    /** The engine reads the slots it is given every multi-mode frame. */
    explicit ShiftEngine (const NoteSlots& noteSlots);
    ~ShiftEngine();

    ShiftEngine (const ShiftEngine&) = delete;
    ShiftEngine& operator= (const ShiftEngine&) = delete;

    /** Chooses N from sampleRate, sizes and clears the rings and rebuilds all voices. */
    void prepare();

    /** Clears every voice's signal state. */
    void reset();

    /** One sample frame: in and out hold at least two floats; numChannels is 1 or 2. */
    void processFrame (const float* in, float* out, int numChannels) noexcept;

    static constexpr int numVoices = 8;

    int32_t fftSize = 0;
    std::unique_ptr<VocoderVoice> voices[numVoices];
    RingBuffer dryDelay[2];
    float pitchSemitones = 0.0f;
    float timbreSemitones = 0.0f;
    float sampleRate = 44100.0f;
    bool singleNoteMode = true;     // the processor's mode as of this frame
    bool timbreEnabled = false;     // both wheels shown as of this block
    const NoteSlots& noteSlots;     // the processor's, not owned
    bool ready = false;
};
