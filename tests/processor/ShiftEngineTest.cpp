/*
 * Tests ShiftEngine on its own NoteSlots, without the processor: the FFT size and rate factor
 * chosen for each sample rate, the pitch and timbre ratios handed to the voices, how active slots
 * are mixed, mono output, and what a second prepare clears. prepareEngine sets sampleRate, then
 * calls prepare and reset. Tests write slot and engine fields directly and call processFrame one
 * frame at a time.
 */
#include "ProcessorFixture.h"

#include "RateBands.h"

using RateBands::semitoneExponent;
using RateBands::ratioForExponent;

class ShiftEngineTest : public ProcessorFixture
{
protected:
    // The engine holds a reference to these slots, so tests change notes by writing here.
    NoteSlots slots;
    ShiftEngine engine { slots };

    void prepareEngine (float rate)
    {
        // The rate must be set before prepare, which sizes the voices and delay lines from it.
        engine.sampleRate = rate;
        engine.prepare();
        engine.reset();
    }

    void activate (int slot, float semitones, float gain)
    {
        auto& s = slots[slot];
        s.active = true;
        s.voiceIndex = slot;
        s.semitones = semitones;
        s.gain = gain;
        // A step of 0 holds the gain where it is set, so the slot neither fades in nor out during
        // a test.
        s.gainStep = 0.0f;
    }
};

TEST_F (ShiftEngineTest, NothingBeforePrepare)
{
    const float in[2] = { 0.5f, -0.5f };
    float out[2] = { 7.0f, 7.0f };
    // Before prepare, processFrame leaves the output as it was, so the 7s stay.
    engine.processFrame (in, out, 2);
    EXPECT_EQ (out[0], 7.0f);
    EXPECT_EQ (out[1], 7.0f);
    EXPECT_FALSE (engine.ready);
}

TEST_F (ShiftEngineTest, RateBands)
{
    struct Case { float rate; int n; float rateFactor; };
    // Up to 48000 Hz the FFT is 2048, up to 96000 Hz it is 4096, and above that 8192. The factor
    // is rate / 44100, rate / 64000 and rate / 96000 in the three bands, e.g. 88200 / 64000 =
    // 1.378125.
    const Case cases[] {
        { 44100.0f, 2048, 1.0f },     { 48000.0f, 2048, 1.0884354f },
        { 48001.0f, 4096, 0.75001562f }, { 88200.0f, 4096, 1.378125f },
        { 96000.0f, 4096, 1.5f },     { 96001.0f, 8192, 1.0000104f },
        { 192000.0f, 8192, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        EXPECT_EQ (RateBands::fftSizeForRate (c.rate), c.n);
        EXPECT_FLOAT_EQ (RateBands::rateFactorForRate (c.rate), c.rateFactor);

        prepareEngine (c.rate);
        EXPECT_TRUE (engine.ready);
        EXPECT_EQ (engine.fftSize, c.n);
        // Both dry delay lines are as long as the FFT.
        EXPECT_EQ (engine.dryDelay[0].size, c.n);
        EXPECT_EQ (engine.dryDelay[1].size, c.n);
        for (const auto& voice : engine.voices)
        {
            ASSERT_NE (voice, nullptr);
            EXPECT_EQ (voice->fftSize, c.n);
            EXPECT_EQ (voice->rateFactor, RateBands::rateFactorForRate (c.rate));
        }
    }
}

TEST_F (ShiftEngineTest, RatiosGivenToTheVoices)
{
    struct Case
    {
        bool single, timbreEnabled;
        float pitch, timbre, noteSemitones;
        float expectedPitchRatio, expectedTimbreRatio;
    };

    // Single mode reads voice 0, multi mode voice 3 with slot 3 active. In multi mode the pitch
    // ratio adds the slot's note to the pitch: 2 + 4 = 6. With timbre on, pitch 3 and timbre -2
    // give a timbre ratio for 3 - (-2) = 5 semitones; with timbre off it is 1.
    const Case cases[] {
        { true,  true,  0.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { true,  false, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { true,  false, 5.0f, 7.0f, 0.0f, ratioForExponent (5.0f * semitoneExponent), 1.0f },
        // Equal shifts cancel exactly: no envelope work, formants move with the pitch.
        { true,  true,  5.3f, 5.3f, 0.0f, ratioForExponent (5.3f * semitoneExponent), 1.0f },
        { true,  true,  3.0f, -2.0f, 0.0f, ratioForExponent (3.0f * semitoneExponent), ratioForExponent (3.0f * semitoneExponent + 2.0f * semitoneExponent) },
        { false, true,  -4.1f, -4.1f, 7.0f, ratioForExponent ((-4.1f + 7.0f) * semitoneExponent), 1.0f },
        { false, false, 2.0f, 9.0f, 4.0f, ratioForExponent (6.0f * semitoneExponent), 1.0f },
    };

    prepareEngine (44100.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.single << c.timbreEnabled << " " << c.pitch << " " << c.timbre << " " << c.noteSemitones);
        engine.singleNoteMode = c.single;
        engine.timbreEnabled = c.timbreEnabled;
        // All slots are cleared between cases, so only slot 3 can be active.
        for (auto& slot : slots)
            slot.active = false;
        // Slot 0 is held at zero, so single mode gets no note shift from it.
        slots[0].semitones = 0.0f;
        if (! c.single)
            activate (3, c.noteSemitones, 1.0f);

        engine.pitchSemitones = c.pitch;
        engine.timbreSemitones = c.timbre;
        const float in[2] = { 0.1f, 0.1f };
        float out[2];
        engine.processFrame (in, out, 2);

        const auto& voice = *engine.voices[c.single ? 0 : 3];
        // The pitch ratio must match bit for bit; the timbre ratio only to float precision, except
        // that an expected 1 must be exact.
        EXPECT_EQ (voice.targetRatio, c.expectedPitchRatio);
        EXPECT_FLOAT_EQ (voice.timbreRatio, c.expectedTimbreRatio);
        if (c.expectedTimbreRatio == 1.0f)
            EXPECT_EQ (voice.timbreRatio, 1.0f);
    }
}

TEST_F (ShiftEngineTest, MultiModeMixesTheActiveSlotsOnly)
{
    prepareEngine (44100.0f);
    engine.singleNoteMode = false;
    engine.pitchSemitones = 0.0f;
    engine.timbreSemitones = 0.0f;

    for (auto& slot : slots)
        slot.active = false;

    // Longer than three 2048-sample windows, so the voices produce output well past their latency.
    const auto input = signals::noise (3 * 2048 + 100, 7);
    const float in[2] = { 0.3f, -0.3f };
    float out[2] = { 7.0f, 7.0f };
    // With no active slot the output is exactly zero, whatever the input.
    engine.processFrame (in, out, 2);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.0f);

    // Slot 1 still waits (gain below 0): its voice runs but adds nothing.
    // Slots 2 and 5 at full gain add up, unnormalised.
    activate (1, 3.0f, -0.5f);
    activate (2, 0.0f, 1.0f);
    activate (5, 7.0f, 1.0f);

    // Fresh voices built like the engine's at 44.1 kHz (size 2048, factor 1) and fed the same
    // frames give the expected mix.
    VocoderVoice reference2 (2048, 1.0f, 44100.0f);
    VocoderVoice reference5 (2048, 1.0f, 44100.0f);
    reference2.setRatios (1.0f, 1.0f);
    reference5.setRatios (ratioForExponent (7.0f * semitoneExponent), 1.0f);

    const int indexBefore = engine.voices[1]->inputIndex;
    double energy = 0.0;

    for (float x : input)
    {
        const float frame[2] = { x, 0.5f * x };
        float a[2], b[2];
        reference2.processFrame (frame, a, 2);
        reference5.processFrame (frame, b, 2);
        engine.processFrame (frame, out, 2);

        // The expected value is written as 0 + slot 2 + slot 5 and compared exactly, so the mix
        // must add the two full-gain slots with no scaling.
        ASSERT_EQ (out[0], 0.0f + a[0] + b[0]);
        ASSERT_EQ (out[1], 0.0f + a[1] + b[1]);
        energy += (double) out[0] * out[0];
    }

    // Nonzero energy shows the mix really carries signal.
    EXPECT_GT (energy, 1.0);
    // Slot 1's voice took in input, though it added nothing.
    EXPECT_NE (engine.voices[1]->inputIndex, indexBefore);
}

TEST_F (ShiftEngineTest, MonoFrameClearsTheSecondOutput)
{
    prepareEngine (44100.0f);
    engine.singleNoteMode = true;

    const float in[2] = { 0.5f, 0.5f };
    float out[2] = { 7.0f, 7.0f };
    // 3000 frames, past the 2048-sample latency, so the first output carries signal by the end.
    for (int i = 0; i < 3000; ++i)
    {
        out[1] = 7.0f;
        engine.processFrame (in, out, 1);
        // A one-channel frame zeroes the second output every time.
        ASSERT_EQ (out[1], 0.0f);
    }
    EXPECT_NE (out[0], 0.0f);
}

TEST_F (ShiftEngineTest, PrepareAgainRebuildsVoicesAndSilencesTheRings)
{
    prepareEngine (44100.0f);
    for (int i = 0; i < 5000; ++i)
    {
        // Fills both rings and all voices with ones.
        engine.dryDelay[0].tick (1.0f);
        engine.dryDelay[1].tick (1.0f);
        const float in[2] = { 1.0f, 1.0f };
        float out[2];
        engine.processFrame (in, out, 2);
    }

    prepareEngine (44100.0f);

    // Every voice starts again at input index 0.
    for (const auto& voice : engine.voices)
        EXPECT_EQ (voice->inputIndex, 0);

    // The rebuilt rings hold zeros, so for 2048 ticks they return 0 while taking 0.25.
    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_EQ (engine.dryDelay[0].tick (0.25f), 0.0f);
        ASSERT_EQ (engine.dryDelay[1].tick (0.25f), 0.0f);
    }
    // Tick 2049 returns the first 0.25 pushed: a delay of exactly 2048 samples.
    EXPECT_EQ (engine.dryDelay[0].tick (0.0f), 0.25f);
}
