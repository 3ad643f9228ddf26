// Golden hashes: did a refactor change what the processor outputs or saves?
// They prove stability, not correctness; the other tests judge the sound.
//
// Each scenario drives a fresh processor through a fixed script (parameter
// settings, both MIDI modes, pitch-bend, wheel moves, bypass, a state restore)
// and hashes the bit patterns of every output sample and the saved state bytes.
//
// Regenerate, only when a change of output is intended and explained:
//   MARROWTIDE_PRINT_GOLDEN=1 build/test/tests/processor/processor_tests --gtest_filter='Golden*'
// and paste the printed table below. They last changed when the processor
// began to follow its own coefficient, MIDI mode and snap parameters at the
// start of each block, rather than waiting for an editor's controls: the
// scripts that wrote the processor's fields as an editor did now set those
// parameters, so the saved states of the first three and the fourth's (its
// pitch-bend snaps now) changed; the outputs of the first (its knobs set a
// float value, not a double), of the fourth (Pitch Snap is on by default and
// now honoured without an editor) and of the last (its Pitch Gravity, set
// after prepare, applies at once rather than at the restore) changed. Every
// new output hash is the one the code before gave when the script wrote
// exactly what an open editor would have (the knobs' float values, the
// pitch-bend step 12, the gravity knob). In the same round every output hash
// changed once more, when the transform's twiddles, the envelope
// coefficients, the shift ratios and the wheel controls' powers came to be
// computed by the plug-in's own functions (the same bits on Linux and
// Windows): every entry is now the correctly rounded float or double, where
// glibc's sinf, cosf, expf and pow were one unit off for a few of them (41 of
// the 2016 twiddle floats at N 2048, 73 of 4062 at N 4096, 2 of 1024 envelope
// coefficients at N 2048), which reaches every scenario's output; that did not
// change the saved states. Before that, when the tests'
// shared noise generator replaced the processor tests' own (the inputs changed,
// the processor did not); before that, when the voice began
// clearing the magnitudes of bins a new frame geometry no longer measures: the
// envelope shift reads every bin, so the scenarios that shift the envelope
// while their ratios move (the two "with timbre stage" and the notes with
// pitch-bend, whose formants follow the pitch) changed; the others did not.
#include "ProcessorFixture.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
    /** 64-bit FNV-1a over raw bytes. */
    struct Fnv
    {
        uint64_t h = 0xcbf29ce484222325ull;

        void add (const void* data, size_t size)
        {
            const auto* p = static_cast<const unsigned char*> (data);
            for (size_t i = 0; i < size; ++i)
                h = (h ^ p[i]) * 0x100000001b3ull;
        }

        void addFloats (const std::vector<float>& x) { add (x.data(), x.size() * sizeof (float)); }
    };

    using juce::MidiMessage;

    struct Script
    {
        const char* name;
        double sampleRate;
        int channels;
        std::function<void (class GoldenRun&)> body;
        uint64_t outputHash;
        uint64_t stateHash;
    };

    /** Feeds one deterministic noise signal through the processor in blocks and
        hashes what comes out; the script decides what happens between blocks. */
    class GoldenRun : public ProcessorFixture
    {
    public:
        void TestBody() override {}

        Fnv output;
        int seed = 1;

        void prepareAt (double rate, int channels) { prepare (rate, channels, 512); }

        void blocks (int count, std::vector<std::pair<int, MidiMessage>> midi = {}, bool bypassed = false,
                     int blockSize = 512)
        {
            const int channels = processor->getTotalNumInputChannels();
            std::vector<std::vector<float>> input;
            for (int c = 0; c < channels; ++c)
                input.push_back (signals::noise (count * blockSize, (unsigned) seed++, 0.4f));

            const auto out = run (input, blockSize, std::move (midi), bypassed);
            for (const auto& channel : out)
                output.addFloats (channel);
        }

        uint64_t stateHash()
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            Fnv state;
            state.add (block.getData(), block.getSize());
            return state.h;
        }

        MarrowtideAudioProcessor& p() { return *processor; }
        void set (const char* id, float plain) { setPlain (id, plain); }
        using ProcessorFixture::emptyBlock;
    };

    const Script scripts[] {
        { "single: pitch wheel moves, mix and range change", 44100.0, 2,
          [] (GoldenRun& r) {
              r.set ("mainWheelPar", 0.75f);
              r.set ("mixerPar", 0.7f);
              r.blocks (6);
              r.set ("mainRange", 4.0f);
              r.blocks (4);
              r.set ("mainWheelPar", 0.4f);
              r.set ("mainSmoothPar", 0.6f);
              r.set ("mainGravityPar", 0.9f);
              r.set ("mainInertiaPar", 0.2f);
              r.blocks (8);
              r.set ("mainWheelPar", 0.5f);
              r.blocks (8);  // back to rest: the dry crossfade takes over
          },
          0xcf658072a538611cull, 0x630fd70f47429ffcull },
        { "single: notes and snapped pitch-bend, 48 kHz", 48000.0, 2,
          [] (GoldenRun& r) {
              r.set ("mainSnap", 1.0f);
              r.blocks (4, { { 10, MidiMessage::noteOn (1, 67, (juce::uint8) 100) },
                             { 900, MidiMessage::pitchWheel (1, 12000) } });
              r.blocks (4, { { 5, MidiMessage::noteOff (1, 67) }, { 600, MidiMessage::noteOn (1, 55, (juce::uint8) 90) } });
              r.set ("mainSnap", 0.0f);
              r.blocks (4, { { 300, MidiMessage::pitchWheel (1, 5000) } });
          },
          0xa08f2a42208a6a63ull, 0x5e71195b12fa985bull },
        { "single with timbre stage: both wheels, fade restart", 44100.0, 2,
          [] (GoldenRun& r) {
              r.set ("toggleSize", 1.0f);
              r.set ("timbWheelPar", 0.3f);
              r.set ("mainWheelPar", 0.6f);
              r.blocks (6);
              r.set ("midiOptions", 0.0f);  // to multi and back: the fade restarts
              r.emptyBlock();
              r.set ("midiOptions", 1.0f);
              r.set ("timbRange", 5.0f);
              r.set ("timbGravityPar", 0.1f);
              r.blocks (6);
              r.set ("toggleSize", 0.0f);  // the timbre wheel jumps at the next block
              r.blocks (4);
          },
          0xef1690512d750fbeull, 0x214edecd486f22ddull },
        { "multi: chords with fades, pitch-bend, bypass", 44100.0, 2,
          [] (GoldenRun& r) {
              r.set ("midiOptions", 0.0f);
              r.set ("mainWheelPar", 0.55f);
              r.blocks (6, { { 0, MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                             { 100, MidiMessage::noteOn (1, 64, (juce::uint8) 100) },
                             { 200, MidiMessage::noteOn (1, 67, (juce::uint8) 100) },
                             { 2000, MidiMessage::pitchWheel (1, 10000) } });
              r.blocks (2, {}, true);
              r.blocks (6, { { 0, MidiMessage::noteOff (1, 64) }, { 700, MidiMessage::noteOn (1, 72, (juce::uint8) 100) },
                             { 1500, MidiMessage::noteOff (1, 60) } });
              r.blocks (6, { { 0, MidiMessage::noteOff (1, 67) }, { 10, MidiMessage::noteOff (1, 72) } });
          },
          0x157d9ff21e2e5e5full, 0xbf63310484d60e13ull },
        { "multi with timbre stage, mono, odd block sizes", 44100.0, 1,
          [] (GoldenRun& r) {
              r.set ("midiOptions", 0.0f);
              r.set ("toggleSize", 1.0f);
              r.set ("timbWheelPar", 0.7f);
              r.blocks (8, { { 0, MidiMessage::noteOn (1, 48, (juce::uint8) 100) },
                             { 40, MidiMessage::noteOn (1, 62, (juce::uint8) 100) } }, false, 333);
              r.set ("mainRange", 1.0f);
              r.blocks (8, { { 50, MidiMessage::noteOff (1, 48) } }, false, 100);
          },
          0x523a68b2aacb1affull, 0x4c1354653ee5e173ull },
        { "state restore between blocks", 44100.0, 2,
          [] (GoldenRun& r) {
              r.set ("mainWheelPar", 0.8f);
              r.set ("mainGravityPar", 0.2f);
              r.blocks (4);
              juce::MemoryBlock saved;
              r.p().getStateInformation (saved);
              r.set ("mainWheelPar", 0.1f);
              r.set ("mainRange", 0.0f);
              r.blocks (4);
              r.p().setStateInformation (saved.getData(), (int) saved.getSize());
              r.blocks (6);
          },
          0xcbdaaa73e346afe5ull, 0x46b7451fc17ef49bull },
    };

    bool printing() { return std::getenv ("MARROWTIDE_PRINT_GOLDEN") != nullptr; }
}

TEST (GoldenTest, OutputAndStateMatchTheRecordedHashes)
{
    for (const auto& script : scripts)
    {
        SCOPED_TRACE (script.name);
        GoldenRun run;
        run.prepareAt (script.sampleRate, script.channels);
        script.body (run);

        const uint64_t state = run.stateHash();

        if (printing())
        {
            std::printf ("%s\n    0x%016llxull, 0x%016llxull\n", script.name,
                         (unsigned long long) run.output.h, (unsigned long long) state);
            continue;
        }

        EXPECT_EQ (run.output.h, script.outputHash);
        EXPECT_EQ (state, script.stateHash);
    }
}
