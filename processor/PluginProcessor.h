#pragma once

#include "MetaParameter.h"
#include "NoteSlot.h"
#include "Parameters.h"
#include "Relaxed.h"
#include "ShiftEngine.h"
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
                                 public juce::AudioProcessorValueTreeState::Listener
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
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sets a parameter from its plain value and tells the host; unknown IDs do nothing. */
    void setParameterValue (const juce::String& parameterID, float plainValue);
    /** A parameter's plain value, 0 for an unknown ID. */
    double getParameterValue (const juce::String& parameterID);

    /** Both wheels from their parameters, at rest on their targets; singleNoteMode from "midiOptions". */
    void updateWheelsFromParameters();
    void setNoteOffsetFromNormalised (float x);

    // MIDI, on the audio thread before the block's first sample.
    void handleMidiMessage (juce::MidiMessage message);
    void noteOn (int note, int velocity);
    void noteOff (int note);
    void handlePitchBend (int value);

    static constexpr int numKeys = 60;      // keyDown entries, from MIDI note 36
    static constexpr int shownKeys = 48;    // the key strip's four octaves
    static constexpr int numNoteSlots = 8;

    // Fields in the order the editor and the engine expect them.
    // Written/read: see each comment. "editor" means the message thread.
    juce::AudioProcessorValueTreeState parameters;
    Relaxed<int> uiHeight { 0 };                 // restore and editor resize write; editor reads
    std::unique_ptr<ShiftEngine> engine;         // audio thread after prepareToPlay
    juce::NormalisableRange<float> unitRange { 0.0f, 1.0f };
    juce::NormalisableRange<float> rangeIndexRange { 0.0f, 5.0f };
    WheelState wheels[2];                        // 0 main, 1 timbre; see WheelState
    float rampSampleRate = 44100.0f;             // prepareToPlay writes, audio thread reads
    std::atomic<float> inputLevel { 0.0f };      // audio thread raises, editor light decays
    std::atomic<float> midiActivity { 0.0f };    // MIDI sets 1, editor light decays
    Relaxed<bool> singleNoteMode { true };       // editor and restore write; audio thread reads
    Relaxed<float> fadeGain { 1.0f };            // audio thread ramps; editor sets 0
    bool timbreEnabled = false;                  // audio thread only
    NoteSlot noteSlots[numNoteSlots];            // audio thread only
    Relaxed<bool> keyDown[numKeys];              // MIDI writes; key strip reads
    Relaxed<bool> keyboardChanged { false };     // MIDI sets; editor timer clears
    float dryAmount = 0.0f;                      // audio thread only
    Relaxed<float> sizeDivisor { 2.0f };         // listener writes; editor reads
    Relaxed<bool> sizeChanged { true };          // listener and restore set; editor clears
    Relaxed<double> pitchBendSnap { 0.0 };       // editor writes; MIDI reads

    /** Height an editor takes after a restore when the state carries none. */
    static constexpr int defaultEditorHeight = 512;

private:
    void resizeEditorAfterRestore (int height);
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
