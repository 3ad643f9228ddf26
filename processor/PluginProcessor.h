#pragma once

#include "EditorConnection.h"
#include "FollowedValue.h"
#include "MetaParameter.h"
#include "NoteSlots.h"
#include "Parameters.h"
#include "Relaxed.h"
#include "ShiftEngine.h"
#include "WheelRequest.h"
#include "WheelState.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <cmath>
#include <memory>

/** The plug-in's audio processor: buses, the 15 parameters, the wheel physics,
    MIDI input, dry/wet mixing, meters and the saved state.

    Threads: the message thread constructs and destroys it, creates the editor
    and saves and restores state; the host's audio thread runs processBlock and
    processBlockBypassed. Fields that the editor and the audio thread share are
    relaxed atomics (see Relaxed); the two meters are std::atomic<float>.
*/
class MarrowtideAudioProcessor : public juce::AudioProcessor,
                                 public juce::AudioProcessorValueTreeState::Listener,
                                 public EditorConnection
{
public:
    MarrowtideAudioProcessor();
    ~MarrowtideAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    /** Defined beside createPluginFilter in plugin/, the one place that knows the editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** setStateInformation, answering whether it took the block (a refused one changes nothing). */
    bool restoreState (const void* data, int sizeInBytes);
    /** The largest state in bytes that setStateInformation takes. Ours are well
        under a kilobyte; a block this large is damaged, and refusing it unread
        keeps the XML reader away from texts big enough to take it minutes (its
        time grows with the square of the number of distinct attribute names). */
    static constexpr int largestState = 64 * 1024;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sets a parameter from its plain value and tells the host; unknown IDs do nothing. */
    void setParameterValue (const juce::String& parameterID, float plainValue) override;
    /** A parameter's plain value, 0 for an unknown ID. */
    double getParameterValue (const juce::String& parameterID);

    /** Both wheels from their parameters, at rest on their targets; singleNoteMode from "midiOptions".
        Only while no block runs (prepareToPlay) or on the audio thread. */
    void updateWheelsFromParameters();

    /** Moves other threads ask of a wheel (0 main, 1 timbre); the audio thread
        applies them at the start of its next block (see WheelRequest). */
    void requestWheelJump (int wheel, double value) noexcept override;

    // What the editor reaches (see EditorConnection).
    juce::AudioProcessor& getAudioProcessor() noexcept override { return *this; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept override { return parameters; }
    double getWheelPosition (int wheel) const noexcept override { return wheels[wheelIndexFor (wheel)].position; }
    double getWheelRange (int wheel) const noexcept override { return wheels[wheelIndexFor (wheel)].range; }
    void setShiftHeld (bool held) noexcept override { shiftHeld = held; }
    std::atomic<float>& getInputLevel() noexcept override { return inputLevel; }
    std::atomic<float>& getMidiActivity() noexcept override { return midiActivity; }
    bool isKeyDown (int key) const noexcept override { return key >= 0 && key < numKeys && keyDown[key]; }
    bool takeKeyboardChanged() noexcept override;
    float getSizeDivisor() const noexcept override { return sizeDivisor; }
    void setSizeChanged() noexcept override { sizeChanged = true; }
    bool takeSizeChanged() noexcept override;
    int getUiHeight() const noexcept override { return uiHeight; }
    void setUiHeight (int height) noexcept override { uiHeight = height; }
    void setNoteOffsetFromNormalised (float x);

    // MIDI, on the audio thread before the block's first sample.
    void handleMidiMessage (juce::MidiMessage message);
    void noteOn (int note, int velocity);
    void noteOff (int note);
    void handlePitchBend (int value);
    /** All Notes Off and All Sound Off: every sounding note released as its own note-off would. */
    void allNotesOff();

    static constexpr int numNoteSlots = NoteSlots::count;

    // Fields shared across threads; who writes and who reads each. "editor"
    // means the message thread, which reaches them through EditorConnection.
    juce::AudioProcessorValueTreeState parameters;
    Relaxed<int> uiHeight { 0 };                 // restore and editor resize write; editor reads
    juce::NormalisableRange<float> unitRange { 0.0f, 1.0f };
    juce::NormalisableRange<float> rangeIndexRange { 0.0f, 5.0f };
    WheelState wheels[2];                        // 0 main, 1 timbre; audio thread moves and sets, others ask (WheelRequest)
    std::atomic<float> inputLevel { 0.0f };      // audio thread raises, editor light decays
    std::atomic<float> midiActivity { 0.0f };    // MIDI sets 1, editor light decays
    Relaxed<bool> singleNoteMode { true };       // audio thread follows "midiOptions", restore writes; editor reads
    Relaxed<float> fadeGain { 1.0f };            // audio thread ramps it, and restarts it on a switch to single mode
    Relaxed<bool> keyDown[numKeys];              // MIDI writes; key strip reads
    Relaxed<bool> keyboardChanged { false };     // MIDI sets; editor timer clears
    Relaxed<float> sizeDivisor { 2.0f };         // listener writes; editor reads
    Relaxed<bool> sizeChanged { true };          // listener and restore set; editor clears
    Relaxed<bool> shiftHeld { false };           // editor timer writes; MIDI reads (snapping)

    /** Height an editor takes after a restore when the state carries none. */
    static constexpr int defaultEditorHeight = 512;

    // Read-only views of what the audio thread alone writes (for inspection).
    const ShiftEngine& getEngine() const noexcept { return *engine; }
    const NoteSlots& getNoteSlots() const noexcept { return noteSlots; }
    bool isTimbreEnabled() const noexcept { return timbreEnabled; }
    float getDryAmount() const noexcept { return dryAmount; }
    /** Steps across the main wheel that pitch-bend snaps to, 0 for none, as of the current block. */
    double getPitchBendSnap() const noexcept { return pitchBendSnap; }

private:
    // Touched only by prepareToPlay and the audio thread.
    std::unique_ptr<ShiftEngine> engine;
    float rampSampleRate = 44100.0f;
    bool timbreEnabled = false;     // both wheels shown, as of the current block
    NoteSlots noteSlots;
    float dryAmount = 0.0f;         // share of the delayed dry signal in single mode at rest
    double pitchBendSnap = 0.0;     // from "mainSnap" and "mainRange" at the start of each block

    static int wheelIndexFor (int wheel) noexcept { return wheel == 1 ? 1 : 0; }
    void resizeEditorAfterRestore (int height);
    void applyRequests() noexcept;
    void followParameters() noexcept;

    // The steps of a block, in the order processBlock takes them.
    struct BlockParameters
    {
        float pitchTarget, timbreTarget, mix;
        bool timbreOn;
    };

    BlockParameters readBlockParameters() const noexcept;
    void followTimbreSwitch (bool on) noexcept;
    void handleMidi (const juce::MidiBuffer&);
    void stepWheels (const BlockParameters&) noexcept;
    void stepNoteSlots (bool single) noexcept;
    void runEngine (const float* in, float* wet, int numChannels, bool single, float pitchShift, float timbreShift) noexcept;
    float stepFade (float step) noexcept;
    void stepDryCrossfade (float pitchShift, float timbreShift, bool single, float step) noexcept;
    void raiseInputMeter (float levelSum, int count) noexcept;
    void reloadWheel (int w) noexcept;
    void askWheelsFromParameters() noexcept;
    static void setPlainNotifyingHost (juce::RangedAudioParameter&, float plainValue);

    /** One wheel's parameters, looked up by ID once, in the constructor. */
    struct WheelParameters
    {
        juce::RangedAudioParameter* wheel = nullptr;
        juce::RangedAudioParameter* range = nullptr;
        std::atomic<float>* wheelValue = nullptr;
        std::atomic<float>* rangeValue = nullptr;
        // The coefficients as the wheel last took them.
        FollowedValue inertia, gravity, smooth;
    };

    WheelParameters wheelParameters[2];
    juce::RangedAudioParameter* toggleSizeParameter = nullptr;
    FollowedValue midiOptions;                   // as singleNoteMode last took it
    std::atomic<float>* mainSnapValue = nullptr;

    WheelRequest wheelRequests[2];
    /** The range each wheel has once its pending requests are applied: a range
        change rescales the wheel's parameter by it. Written by whoever changes
        a range parameter (one at a time, as the parameter's own writes are). */
    Relaxed<double> requestedRange[2] { -1.0, -1.0 };

    static float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // Looked up once here rather than by ID in every block.
    std::atomic<float>* mainWheelValue = nullptr;
    std::atomic<float>* timbWheelValue = nullptr;
    std::atomic<float>* mixerValue = nullptr;
    std::atomic<float>* toggleSizeValue = nullptr;
    juce::RangedAudioParameter* mainWheelParameter = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarrowtideAudioProcessor)
    // Made in the constructor, so a restore on another thread only copies it.
    juce::WeakReference<MarrowtideAudioProcessor> selfReference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarrowtideAudioProcessor)
};
