/*
 * Checks the processor's audio path through the shared processor fixture: accepted bus layouts,
 * fixed identity values, latency per sample-rate band, bypass as a pure delay, the dry crossfade
 * and fade-in, measured pitch shift, the input meter, and how odd inputs are handled (empty
 * blocks, non-finite samples, impossible sample rates, surplus channels, oversized blocks). Most
 * tests build a fresh processor, set plain parameter values, prepare it, then drive it through the
 * fixture's run helper and compare samples exactly or statistically. Parameters are set before
 * prepare where the test needs them in force from the first sample.
 */
#include "ProcessorFixture.h"
#include <limits>

namespace
{
    // Two noise channels made with different seeds, so a swapped or duplicated channel would show
    // up in exact comparisons.
    std::vector<std::vector<float>> stereoNoise (int length)
    {
        return { signals::noise (length, 11), signals::noise (length, 12) };
    }
}

using AudioPathTest = ProcessorFixture;

TEST_F (AudioPathTest, AcceptedBusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { const char* what; Set in, out; bool accepted; };
    // Only matching mono or stereo on both sides is accepted; any mismatch, a missing bus or more
    // than two channels is refused.
    const Case cases[] {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "no input", Set::disabled(), Set::stereo(), false },
        { "no output", Set::stereo(), Set::disabled(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
    };

    for (const auto& c : cases)
    {
        // One input and one output bus per layout, matching what checkBusesLayoutSupported is
        // asked about.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted) << c.what;
    }

    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getMainBusNumInputChannels(), 2);
}

TEST_F (AudioPathTest, IdentityAndPrograms)
{
    EXPECT_EQ (processor->getName(), "Marrowtide");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "");
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
}

TEST_F (AudioPathTest, LatencyPerRateBand)
{
    // The latency doubles per band: up to 48 kHz gives 2048, above that up to 96 kHz gives 4096,
    // above that 8192; 48001 and 96001 check each band edge from above.
    const std::pair<double, int> cases[] {
        { 44100.0, 2048 }, { 48000.0, 2048 }, { 48001.0, 4096 }, { 88200.0, 4096 },
        { 96000.0, 4096 }, { 96001.0, 8192 }, { 192000.0, 8192 }, { 22050.0, 2048 },
    };

    for (const auto& [rate, latency] : cases)
    {
        prepare (rate);
        EXPECT_EQ (processor->getLatencySamples(), latency) << rate;
        // rateScale is 44100 / rate, rounded through float, e.g. 48000 gives 0.91875 as a float.
        EXPECT_EQ (processor->wheels[0].rateScale, (double) (float) (44100.0 / rate)) << rate;
    }
}

TEST_F (AudioPathTest, BypassIsAPureDelayOfTheLatency)
{
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        prepare (48000.0, channels);
        const auto both = stereoNoise (3 * 2048);
        const std::vector<std::vector<float>> in (both.begin(), both.begin() + channels);

        // Blocks of 300 samples do not divide 2048, so the delay must hold across block
        // boundaries; the note-on checks that bypass ignores MIDI.
        const auto out = run (in, 300, { { 10, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90) } }, true);

        // Every sample, not only a spread of them: the first 2048 are silence, then each is the
        // input from 2048 samples earlier.
        for (int c = 0; c < channels; ++c)
            for (size_t k = 0; k < out[0].size(); ++k)
                ASSERT_EQ (out[(size_t) c][k], k < 2048 ? 0.0f : in[(size_t) c][k - 2048]) << k;

        // Nothing else moved: no MIDI, no meter.
        EXPECT_FALSE (processor->keyDown[28]);
        EXPECT_EQ (processor->inputLevel.load(), 0.0f);
    }
}

TEST_F (AudioPathTest, BypassHandsOverToProcessingWithoutAGapInTheDryDelay)
{
    // Mix 0 with a shifted main wheel leaves only the dry delay path in the output.
    setPlain ("mixerPar", 0.0f);
    setPlain ("mainWheelPar", 0.75f);  // shifted, so the output is the dry path alone
    prepare (44100.0);
    const auto in = stereoNoise (4000);
    const std::vector<std::vector<float>> first { { in[0].begin(), in[0].begin() + 1500 }, { in[1].begin(), in[1].begin() + 1500 } };
    const std::vector<std::vector<float>> second { { in[0].begin() + 1500, in[0].end() }, { in[1].begin() + 1500, in[1].end() } };

    // The first 1500 samples go through bypass, the rest through normal processing; the dry delay
    // must carry on from where bypass left it.
    run (first, 500, {}, true);
    const auto out = run (second, 500);

    for (size_t k = 0; k < out[0].size(); ++k)
    {
        // t is the position in the whole input, so sample 2048 onward of the joined stream must
        // equal the input 2048 samples back, across the hand-over at 1500.
        const size_t t = k + 1500;
        ASSERT_EQ (out[0][k], t < 2048 ? 0.0f : in[0][t - 2048]) << t;
    }
}

TEST_F (AudioPathTest, SecondPrepareAtAnotherRate)
{
    setPlain ("midiOptions", 0.0f);
    prepare (44100.0);
    run ({ std::vector<float> (64), std::vector<float> (64) }, 64,
         { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) }, { 0, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90) } });
    // Fields set by hand to see which of them a second prepare resets and which it keeps.
    processor->fadeGain = 0.3f;
    processor->keyboardChanged = false;
    // Multi mode with two note-ons fills the second note slot, so the reset after re-preparing is
    // observable.
    ASSERT_TRUE (processor->getNoteSlots()[1].active);

    // A second prepare at 96 kHz must clear notes, keys, the keyboard flag and the dry amount, but
    // keep fadeGain.
    prepare (96000.0);

    EXPECT_EQ (processor->getLatencySamples(), 4096);
    EXPECT_EQ (processor->getEngine().fftSize, 4096);
    for (const auto& slot : processor->getNoteSlots())
        EXPECT_FALSE (slot.active);
    for (const auto& key : processor->keyDown)
        EXPECT_FALSE (key);
    EXPECT_FALSE (processor->keyboardChanged);
    EXPECT_EQ (processor->getDryAmount(), 0.0f);
    EXPECT_EQ ((float) processor->fadeGain, 0.3f);
    // Both wheels follow the new rate: 44100 / 96000 is 0.459375, stored as the nearest float.
    EXPECT_EQ (processor->wheels[1].rateScale, 0.4593749940395355);
}

TEST_F (AudioPathTest, CentredSingleModeCrossfadesToTheDelayedDrySignal)
{
    setPlain ("mixerPar", 0.4f);
    prepare (44100.0);
    const auto in = stereoNoise (3 * 2048);
    const auto out = run (in, 256);

    // A twentieth of a second to cross over, then the exact delayed input, whatever the mix.
    EXPECT_EQ (processor->getDryAmount(), 1.0f);
    // 44100 / 20 is 2205 samples of crossfade, so from 2206 on the output is the exact delayed
    // input in both channels despite mix 0.4.
    for (size_t k = 2206; k < out[0].size(); ++k)
    {
        ASSERT_EQ (out[0][k], in[0][k - 2048]) << k;
        ASSERT_EQ (out[1][k], in[1][k - 2048]) << k;
    }
}

TEST_F (AudioPathTest, DryCrossfadeStaysOffWhileAnythingIsShifted)
{
    struct Case { const char* what; const char* id; float value; bool single; };
    const Case cases[] {
        { "main wheel shifted", "mainWheelPar", 0.6f, true },
        { "timbre wheel off-centre with its stage off", "timbWheelPar", 0.6f, true },
        { "multi mode", "mixerPar", 1.0f, false },
    };

    // A fresh processor per case, first settled at centre in single mode so the dry amount starts
    // at 1, then moved off centre to see it return to 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor = std::make_unique<MarrowtideAudioProcessor>();
        prepare (44100.0);
        runSilence (2300);   // centred in single mode: all dry
        ASSERT_EQ (processor->getDryAmount(), 1.0f);

        setPlain (c.id, c.value);
        setPlain ("midiOptions", c.single ? 1.0f : 0.0f);
        runSilence (3000);
        EXPECT_EQ (processor->getDryAmount(), 0.0f);
    }
}

TEST_F (AudioPathTest, MixZeroGivesTheDelayedDrySignalTimesTheFade)
{
    setPlain ("mixerPar", 0.0f);
    setPlain ("mainWheelPar", 0.25f);
    prepare (44100.0);
    // Setting fadeGain to 0 restarts the fade-in from silence.
    processor->fadeGain = 0.0f;  // as the editor sets it

    const auto in = stereoNoise (12000);
    const auto out = run (in, 512);

    // The fade rises by 5 / rate per sample, from before the first output sample.
    const float step = 5.0f / 44100.0f;
    float fade = 0.0f;
    // The fade is raised before each comparison, so sample 0 already has one step; 44100 / 5 is
    // 8820 samples to reach 1.
    for (size_t k = 0; k < out[0].size(); ++k)
    {
        fade = std::min (fade + step, 1.0f);
        ASSERT_EQ (out[0][k], (k < 2048 ? 0.0f : in[0][k - 2048]) * fade) << k;
    }

    // Back to 1 after a fifth of a second.
    EXPECT_EQ ((float) processor->fadeGain, 1.0f);
    // 8821 lies just past the fade's 8820 samples, leaving room for float rounding in the
    // accumulated steps.
    for (size_t k = 8821; k < out[0].size(); ++k)
        ASSERT_EQ (out[0][k], in[0][k - 2048]) << k;
}

TEST_F (AudioPathTest, MeasuredPitchOfAShiftedSine)
{
    struct Case { float range, wheel; double semitones; };
    // The wheel's offset from 0.5 times the semitone span gives the shift: (0.9167 - 0.5) × 12 is
    // +5, (0.2083 - 0.5) × 24 is -7.
    const Case cases[] {
        { 3.0f, 0.5f + 5.0f / 12.0f, 5.0 },   // +5 on the default 12-semitone wheel
        { 4.0f, 0.5f - 7.0f / 24.0f, -7.0 },  // -7 on the 24-semitone wheel
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        processor = std::make_unique<MarrowtideAudioProcessor>();
        setPlain ("mainRange", c.range);
        setPlain ("mainWheelPar", c.wheel);
        prepare (44100.0);

        const int length = 44100 * 2;
        const auto tone = signals::sine (440.0, 44100.0, length);
        const auto out = run ({ tone, tone }, 512);

        // The voice's hops are whole samples (191 rather than 191.8 at +5), which
        // leaves the pitch up to about half a percent off; a semitone is six.
        const double expected = 440.0 * std::pow (2.0, c.semitones / 12.0);
        // Measured from 3 × 2048 samples on, past latency and settling; +5 expects about 587.3 Hz,
        // -7 about 293.7 Hz, each within 1 percent.
        EXPECT_NEAR (signals::zeroCrossingFrequency (out[0], 3 * 2048, length, 44100.0), expected, expected * 0.01);
        // The shifted tone must keep more than half the input's RMS, so a silent or collapsed
        // output fails even at the right pitch.
        EXPECT_GT (signals::rms (out[0], 3 * 2048, length), 0.5 * signals::rms (tone, 0, length));
    }
}

TEST_F (AudioPathTest, InputMeter)
{
    struct Case { int channels; float sample; int samples; float expected; };
    float levels[4] {};
    int index = 0;
    // The level follows amplitude, not block length: 0.002 over 100 samples reads twice 0.001 over
    // 512.
    const Case cases[] {
        { 2, 0.001f, 512, 0.1f },
        { 1, 0.001f, 512, 0.2f },   // the one channel counts twice
        { 2, -0.002f, 100, 0.2f },
        { 2, 0.5f, 512, 1.0f },     // capped
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case, since the meter only rises and would keep the previous
        // case's reading.
        processor = std::make_unique<MarrowtideAudioProcessor>();
        prepare (44100.0, c.channels);
        run (std::vector<std::vector<float>> ((size_t) c.channels, std::vector<float> ((size_t) c.samples, c.sample)), c.samples);
        levels[index++] = processor->inputLevel.load();
        EXPECT_NEAR (levels[index - 1], c.expected, 1e-5f) << c.channels << " " << c.sample;
    }

    EXPECT_EQ (levels[1], 2.0f * levels[0]);  // mono counts its one channel twice
    EXPECT_EQ (levels[3], 1.0f);

    // The meter only rises; the editor's light lowers it.
    processor->inputLevel = 0.5f;
    // A quieter block than the set 0.5 must leave the meter unchanged.
    run ({ std::vector<float> (256, 0.001f), std::vector<float> (256, 0.001f) }, 256);
    EXPECT_EQ (processor->inputLevel.load(), 0.5f);
}

TEST_F (AudioPathTest, EmptyBlockHandlesMidiAndTheSizeSwitchOnly)
{
    setPlain ("midiOptions", 0.0f);
    setPlain ("toggleSize", 1.0f);
    prepare (44100.0);
    processor->inputLevel = 0.25f;

    // A zero-length buffer: MIDI and the timbre switch are still handled, but the meter must not
    // move.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 0);
    processor->processBlock (empty, midi);

    EXPECT_TRUE (processor->getNoteSlots()[0].active);
    EXPECT_TRUE (processor->isTimbreEnabled());
    EXPECT_EQ (processor->inputLevel.load(), 0.25f);
    // The processor consumes the MIDI, leaving the buffer empty, since it produces none.
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (AudioPathTest, SwitchingTheTimbreStageOffStopsTheTimbreWheel)
{
    setPlain ("toggleSize", 1.0f);
    prepare (44100.0);
    setPlain ("timbWheelPar", 0.9f);
    // 5000 samples of silence with the wheel at 0.9 leave the timbre wheel still moving, which the
    // next checks rely on.
    runSilence (5000);
    auto& timbre = processor->wheels[1];
    ASSERT_NE (timbre.velocity, 0.0);

    // Switching it on again does nothing of the kind.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);
    EXPECT_NE (timbre.velocity, 0.0);

    setPlain ("toggleSize", 0.0f);
    processor->processBlock (empty, midi);
    // Turning the stage off stops the wheel at once: velocity 0 and position snapped to its target
    // value.
    EXPECT_EQ (timbre.velocity, 0.0);
    EXPECT_EQ (timbre.position, timbre.value);
    EXPECT_FALSE (processor->isTimbreEnabled());
}

TEST_F (AudioPathTest, NonFiniteInputCountsAsSilence)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* what; int channels; const char* id; float value; bool single; bool bypassed; };
    const Case cases[] {
        { "shifted, stereo", 2, "mainWheelPar", 0.7f, true, false },
        { "shifted, mono", 1, "mainWheelPar", 0.3f, true, false },
        { "centred, dry path", 2, "mixerPar", 0.5f, true, false },
        { "multi mode with a held note", 2, "mixerPar", 0.8f, false, false },
        { "bypassed", 2, "mixerPar", 1.0f, true, true },
    };

    // Six latencies long, so the last 2048 samples come well after the final burst, which ends at
    // 6103.
    const int length = 6 * 2048;
    const auto clean = signals::sine (330.0, 44100.0, length);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // dirty gets the bad values; zeroed gets 0 at the same places, as the reference of what
        // the processor should make of them.
        std::vector<std::vector<float>> dirty ((size_t) c.channels, clean);
        std::vector<std::vector<float>> zeroed = dirty;

        // Single samples and bursts of NaN, +Inf and -Inf, on one channel or both.
        const struct { int start, count, channel; float value; } bursts[] {
            { 1000, 1, 0, nan }, { 1500, 64, -1, inf }, { 2600, 300, 0, -inf },
            { 4000, 1, -1, -inf }, { 5200, 700, -1, nan }, { 6100, 3, c.channels - 1, inf },
        };
        for (const auto& b : bursts)
            for (int ch = 0; ch < c.channels; ++ch)
                if (b.channel < 0 || b.channel == ch)
                    for (int k = b.start; k < b.start + b.count; ++k)
                    {
                        dirty[(size_t) ch][(size_t) k] = b.value;
                        zeroed[(size_t) ch][(size_t) k] = 0.0f;
                    }

        // Each render builds and prepares a fresh processor with the same settings and note, so
        // the two outputs differ only by their inputs.
        auto render = [&] (const std::vector<std::vector<float>>& input, float& level)
        {
            processor = std::make_unique<MarrowtideAudioProcessor>();
            setPlain (c.id, c.value);
            setPlain ("midiOptions", c.single ? 1.0f : 0.0f);
            prepare (44100.0, c.channels);
            auto out = run (input, 512, { { 0, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100) } }, c.bypassed);
            level = processor->inputLevel.load();
            return out;
        };

        float dirtyLevel = 0.0f, zeroedLevel = 0.0f;
        const auto out = render (dirty, dirtyLevel);
        const auto reference = render (zeroed, zeroedLevel);

        for (const auto& channel : out)
            for (float x : channel)
                ASSERT_TRUE (std::isfinite (x));

        // Exactly what silence in place of the bad samples gives, and back at full level after it.
        EXPECT_EQ (out, reference);
        EXPECT_EQ (dirtyLevel, zeroedLevel);
        EXPECT_TRUE (std::isfinite (dirtyLevel));
        // The last latency's worth of output must still carry the sine at more than half its RMS,
        // so the bad samples left no lasting damage.
        EXPECT_GT (signals::rms (out[0], length - 2048, length), 0.5 * signals::rms (clean, 0, length));
    }
}

TEST_F (AudioPathTest, PreparingUpTo48kHzAnnouncesNoLatencyChange)
{
    // Counts only latency announcements; latencyChanged adds 1 per notification that carries it.
    struct LatencyWatch : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { changes += d.latencyChanged; }
    };

    for (const double rate : { 44100.0, 48000.0, 22050.0 })
    {
        processor = std::make_unique<MarrowtideAudioProcessor>();
        LatencyWatch watch;
        processor->addListener (&watch);
        // A new processor already reports 2048, so preparing anywhere in that band must not
        // announce a change.
        EXPECT_EQ (processor->getLatencySamples(), 2048);
        prepare (rate);
        EXPECT_EQ (watch.changes, 0) << rate;
        prepare (96000.0);
        // Moving to 96 kHz changes the latency to 4096, which must be announced exactly once.
        EXPECT_EQ (watch.changes, 1) << rate;   // a real change is still announced
        processor->removeListener (&watch);
    }
}

TEST_F (AudioPathTest, ASampleRateNoHostRunsGivesADefinedStateAndFiniteOutput)
{
    // Not a positive number: run as at 44.1 kHz. Finite but beyond any host:
    // run at the nearest of 8 kHz and 768 kHz.
    struct Case { double rate; int latency; double rateScale; };
    // NaN, zero, negative and infinite rates fall back to 44.1 kHz; 1e12 clamps to 768 kHz, band
    // 8192; 1.0 clamps to 8 kHz, band 2048.
    const Case cases[] {
        { std::numeric_limits<double>::quiet_NaN(), 2048, 1.0 },
        { 0.0, 2048, 1.0 },
        { -48000.0, 2048, 1.0 },
        { std::numeric_limits<double>::infinity(), 2048, 1.0 },
        { 1e12, 8192, (double) (float) (44100.0 / 768000.0) },
        { 1.0, 2048, (double) (float) (44100.0 / 8000.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        processor = std::make_unique<MarrowtideAudioProcessor>();
        setPlain ("mainWheelPar", 0.75f);
        prepare (c.rate);
        EXPECT_EQ (processor->getLatencySamples(), c.latency);
        EXPECT_EQ ((double) processor->wheels[0].rateScale, c.rateScale);

        // Three times the largest latency, so output appears even in the 8192 band; the sine stays
        // at 44.1 kHz whatever the prepared rate.
        const auto out = run ({ signals::sine (440.0, 44100.0, 3 * 8192, 0.3), signals::sine (440.0, 44100.0, 3 * 8192, 0.3) });
        float peak = 0.0f;
        for (const auto& channel : out)
            for (const float x : channel)
            {
                ASSERT_TRUE (std::isfinite (x));
                peak = std::max (peak, std::abs (x));
            }
        // With input amplitude 0.3, a peak below 1 shows no runaway gain at any of these rates.
        EXPECT_LT (peak, 1.0f);   // the voice's gain is about 1.04
    }
}

TEST_F (AudioPathTest, BuffersOfOtherChannelCountsUseAtMostTwoOfTheirChannels)
{
    for (const int layoutChannels : { 1, 2 })
    {
        for (const int bufferChannels : { 0, 1, 2, 3, 8 })
        {
            SCOPED_TRACE (::testing::Message() << layoutChannels << " in the layout, " << bufferChannels << " in the buffer");
            processor = std::make_unique<MarrowtideAudioProcessor>();
            prepare (44100.0, layoutChannels);

            // Zero to eight channels in the buffer against a one- or two-channel layout;
            // processing and bypass alternate so both paths meet the mismatch.
            juce::AudioBuffer<float> buffer (bufferChannels, 512);
            for (int c = 0; c < bufferChannels; ++c)
                buffer.copyFrom (c, 0, signals::noise (512, (unsigned) (c + 1)).data(), 512);
            const juce::AudioBuffer<float> before (buffer);
            juce::MidiBuffer midi;

            for (int i = 0; i < 4; ++i)
            {
                processor->processBlock (buffer, midi);
                processor->processBlockBypassed (buffer, midi);
            }

            // Only channels from index 2 up are compared; the first two may be processed.
            for (int c = 2; c < bufferChannels; ++c)   // beyond two: left as they were
                for (int k = 0; k < 512; ++k)
                    ASSERT_EQ (buffer.getSample (c, k), before.getSample (c, k));
        }
    }
}

TEST_F (AudioPathTest, ABlockLongerThanPreparedIsProcessedAsAnyOther)
{
    // The block size given to prepareToPlay plays no part: a processor told 64
    // gives a block of 8192 exactly what one told 8192 gives.
    const auto input = signals::noise (8192, 3);
    std::vector<float> outputs[2];

    // The only difference between the two runs is the block size given to prepare.
    for (const int announced : { 64, 8192 })
    {
        processor = std::make_unique<MarrowtideAudioProcessor>();
        setPlain ("mainWheelPar", 0.7f);
        prepare (44100.0, 2, announced);
        // A single 8192-sample block for both, larger than the 64 announced to the first
        // processor.
        outputs[announced == 64 ? 0 : 1] = run ({ input, input }, 8192)[0];
    }

    EXPECT_EQ (outputs[0], outputs[1]);
    // Output after 4096 samples must carry signal, so two silent outputs cannot pass as equal.
    EXPECT_GT (signals::rms (outputs[0], 4096, 8192), 0.01);
}
