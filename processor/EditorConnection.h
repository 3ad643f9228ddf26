#pragma once

#include "Parameters.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/** Everything the editor may reach of the processor, and nothing more: the
    editor's files include this header, never the processor's.

    Every call comes from the message thread. What it touches on the other side:
    - parameters: JUCE's atomic values, through the parameter objects;
    - wheel positions and ranges, meters, keys and the size fields: relaxed
      atomics that the audio thread or a parameter listener write;
    - the Shift flag: a single relaxed store that the audio thread reads with
      each pitch-bend;
    - a wheel jump: posted to a lock-free slot that the audio thread applies
      at the start of its next block, so it cannot be undone by a step in flight.

    What a control sets travels through its parameter alone: the processor
    applies every parameter itself, so the sound is the same whether an
    editor is open or not.
*/
class EditorConnection
{
public:
    virtual ~EditorConnection() = default;

    static constexpr int numKeys = 60;      // keyDown entries, from MIDI note 36
    static constexpr int shownKeys = 48;    // the key strip's four octaves

    /** The processor as the framework knows it: the editor window's owner. */
    virtual juce::AudioProcessor& getAudioProcessor() noexcept = 0;

    /** For the controls' attachments and the typed entry's range. */
    virtual juce::AudioProcessorValueTreeState& getParameterTree() noexcept = 0;

    /** A parameter from its plain value, host notified; unknown IDs do nothing. */
    virtual void setParameterValue (const juce::String& parameterID, float plainValue) = 0;

    // The wheels (0 main, 1 timbre), as the audio thread last left them.
    virtual double getWheelPosition (int wheel) const noexcept = 0;
    virtual double getWheelRange (int wheel) const noexcept = 0;

    /** The typed entry's jump, applied by the audio thread at its next block. */
    virtual void requestWheelJump (int wheel, double value) noexcept = 0;

    /** Whether Shift is held, which frees a pitch-bend from the semitone grid
        as it frees a drag; only the message thread knows the keys. */
    virtual void setShiftHeld (bool held) noexcept = 0;

    // Meters: the audio thread raises them, the lights lower them.
    virtual std::atomic<float>& getInputLevel() noexcept = 0;
    virtual std::atomic<float>& getMidiActivity() noexcept = 0;

    // The key strip: MIDI lights keys and raises the flag, the panel clears it.
    virtual bool isKeyDown (int key) const noexcept = 0;
    /** Whether the keys changed since the last call, clearing the flag. */
    virtual bool takeKeyboardChanged() noexcept = 0;

    // Sizing: the size switch's listener and a restore raise sizeChanged.
    virtual float getSizeDivisor() const noexcept = 0;
    virtual void setSizeChanged() noexcept = 0;
    /** Whether a re-size was asked for since the last call, clearing the flag. */
    virtual bool takeSizeChanged() noexcept = 0;
    virtual int getUiHeight() const noexcept = 0;
    virtual void setUiHeight (int height) noexcept = 0;
};
