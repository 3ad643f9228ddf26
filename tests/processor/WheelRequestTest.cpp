// Moves other threads ask of the wheels: they reach the audio thread intact,
// whenever they land, and apply in the order the typed entry relies on.
#include "ProcessorFixture.h"
#include <atomic>
#include <thread>

using WheelRequestTest = ProcessorFixture;

TEST_F (WheelRequestTest, AJumpAskedWhileBlocksRunIsNeverLost)
{
    // The audio thread steps the wheel by reading and writing back its fields
    // every sample; a jump written from outside in between used to be undone,
    // and the puck then glided instead of standing at the typed value.
    prepare (44100.0, 1, 64);
    setPlain ("mainInertiaPar", 0.0f);   // slow puck: it is still moving when the jump lands

    std::atomic<bool> stop { false };
    std::atomic<long> blocksDone { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (1, 64);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            blocksDone.fetch_add (1);
        }
    });

    auto waitBlocks = [&] (long n) {
        const long target = blocksDone.load() + n;
        while (blocksDone.load() < target)
            std::this_thread::yield();
    };

    int lost = 0;
    const int attempts = 1500;

    for (int i = 0; i < attempts && lost == 0; ++i)
    {
        const float v = (i % 2 == 0) ? 0.2f : 0.8f;
        setPlain ("mainWheelPar", 1.0f - v);   // send the puck on its way
        waitBlocks (2);

        setPlain ("mainWheelPar", v);           // as the typed entry does: parameter, then jump
        processor->requestWheelJump (0, (double) v);
        waitBlocks (3);

        const auto& wheel = processor->wheels[0];
        if ((double) wheel.velocity != 0.0 || (double) wheel.position != (double) v)
            ++lost;
    }

    stop = true;
    audio.join();

    EXPECT_EQ (lost, 0) << "a jump was undone by a wheel step in flight";
}

TEST_F (WheelRequestTest, MovesWaitForTheNextBlockAndApplyRangeBeforeValue)
{
    prepare (44100.0);
    setPlain ("mainWheelPar", 0.25f);
    runSilence (512);
    const double positionBefore = processor->wheels[0].position;

    // As the typed entry asks for +7 at range 12: range 24 first, then the value.
    setPlain ("mainRange", 4.0f);
    setPlain ("mainWheelPar", 7.0f / 24.0f + 0.5f);
    processor->requestWheelJump (0, (double) (7.0f / 24.0f + 0.5f));

    EXPECT_EQ ((double) processor->wheels[0].position, positionBefore);   // nothing before the block
    EXPECT_EQ ((double) processor->wheels[0].range, 12.0);

    emptyBlock();

    const auto& wheel = processor->wheels[0];
    EXPECT_EQ ((double) wheel.range, 24.0);
    EXPECT_EQ ((double) wheel.value, (double) (7.0f / 24.0f + 0.5f));   // not rescaled after being set
    EXPECT_EQ ((double) wheel.position, (double) wheel.value);
    EXPECT_EQ ((double) wheel.velocity, 0.0);
}

TEST_F (WheelRequestTest, TwoRangeChangesBeforeABlockRescaleTheWheelParameterOnce)
{
    // Each change rescales the wheel's parameter from the range the one before
    // it asked for, not from the wheel's range, which has not moved yet.
    prepare (44100.0);
    setPlain ("mainWheelPar", 0.75f);   // +3 at range 12
    setPlain ("mainRange", 4.0f);       // 24
    setPlain ("mainRange", 5.0f);       // 48
    EXPECT_FLOAT_EQ ((float) processor->getParameterValue ("mainWheelPar"), 3.0f / 48.0f + 0.5f);

    emptyBlock();
    EXPECT_EQ ((double) processor->wheels[0].range, 48.0);
}

TEST_F (WheelRequestTest, ASwitchToSingleModeRestartsTheFadeAtTheNextBlock)
{
    prepare (44100.0);
    runSilence (44100 / 4);
    ASSERT_EQ ((float) processor->fadeGain, 1.0f);

    setPlain ("midiOptions", 0.0f);   // to multi: the fade is left alone
    emptyBlock();
    EXPECT_FALSE (processor->singleNoteMode);
    EXPECT_EQ ((float) processor->fadeGain, 1.0f);

    setPlain ("midiOptions", 1.0f);
    EXPECT_EQ ((float) processor->fadeGain, 1.0f);
    emptyBlock();
    EXPECT_TRUE (processor->singleNoteMode);
    EXPECT_EQ ((float) processor->fadeGain, 0.0f);
    runSilence (100);
    EXPECT_NEAR ((float) processor->fadeGain, 100.0f * 5.0f / 44100.0f, 1e-6f);   // float steps summed

    // A restore is not a switch: the mode is taken as it stands.
    juce::MemoryBlock single;
    processor->getStateInformation (single);
    setPlain ("midiOptions", 0.0f);
    emptyBlock();
    runSilence (44100 / 4);
    ASSERT_EQ ((float) processor->fadeGain, 1.0f);

    processor->setStateInformation (single.getData(), (int) single.getSize());
    emptyBlock();
    EXPECT_TRUE (processor->singleNoteMode);
    EXPECT_EQ ((float) processor->fadeGain, 1.0f);
}
