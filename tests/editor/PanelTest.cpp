// The control panel: its state on opening, the knobs reaching the wheels
// through their parameters, the snap, range and MIDI controls, and the value
// read-out's timing.
#include "EditorFixture.h"

// Tests the editor's control panel against a live processor, where the knobs, buttons and range
// boxes act on the processor only through parameters. After a control changes, each test runs
// `audioBlock()` so the processor can pick up the new parameter before its wheels, pitch-bend
// step, mode or fade are checked. The timing tests call `timerCallback()` directly, so each call
// stands for one timer tick. `readoutTicks` gives the number of ticks the value read-out stays up
// after a knob change.
class Panel : public EditorFixture
{
protected:
    // At the 60 ms timer interval the opening test expects, 25 ticks keep the read-out up for 1.5
    // s.
    static constexpr int readoutTicks = 25;
};

TEST_F (Panel, OpensWithTheDefaultsInLineWithTheParameters)
{
    // The fade starts at full so the test can see that opening the editor does not restart it.
    processor.fadeGain = 1.0f;
    // One block first, so the snapshot below holds coefficients the processor has already worked
    // out from its parameters.
    audioBlock();
    const WheelState before[2] { processor.wheels[0], processor.wheels[1] };
    openEditor();
    auto& p = panel();

    EXPECT_EQ (p.mainSnapButton.getButtonText(), "On");
    EXPECT_EQ (p.timbreSnapButton.getButtonText(), "On");
    EXPECT_EQ (p.midiOptionsButton.getButtonText(), "Single");
    EXPECT_EQ (p.mainRangeBox.getText(), "12");
    EXPECT_EQ (p.timbreRangeBox.getText(), "12");
    // The size toggle has no caption; it is found by its bounds further down.
    EXPECT_EQ (p.sizeToggleButton.getButtonText(), "");

    // Snap on with a range of 12 gives every wheel and ring a step of 12 semitones.
    EXPECT_EQ (p.mainWheel->snapTo, 12.0);
    EXPECT_EQ (p.timbreWheel->snapTo, 12.0);
    EXPECT_EQ (p.mainRing->snapTo, 12.0);
    EXPECT_EQ (p.timbreRing->snapTo, 12.0);

    // Opening the editor changes nothing the processor plays.
    audioBlock();
    EXPECT_EQ (processor.getPitchBendSnap(), p.mainWheel->snapTo);
    EXPECT_EQ ((float) processor.fadeGain, 1.0f);
    EXPECT_TRUE (processor.singleNoteMode);
    for (int w = 0; w < 2; ++w)
    {
        EXPECT_EQ ((double) processor.wheels[w].pull, (double) before[w].pull);
        EXPECT_EQ ((double) processor.wheels[w].acceleration, (double) before[w].acceleration);
        EXPECT_EQ ((double) processor.wheels[w].glideStep, (double) before[w].glideStep);
    }

    EXPECT_EQ (p.mainWheel->getWheelIndex(), 0);
    EXPECT_EQ (p.timbreWheel->getWheelIndex(), 1);
    // Unlike the two wheels, which report 0 and 1, the ring reports -1.
    EXPECT_EQ (p.mainRing->getWheelIndex(), -1);
    // A wheel at rest sits at the middle of its 0 to 1 travel.
    EXPECT_EQ (p.mainWheel->getValue(), 0.5);

    // The mixer knob reports last, before any control had bounds.
    EXPECT_TRUE (p.valueLabel.isVisible());
    EXPECT_EQ (p.valueLabel.getText(), "1.00");
    // The position comes from the formula the knob test checks, (centre x, top - 12). Here the
    // mixer knob still had empty bounds at the origin, so it gives (0, -12).
    EXPECT_EQ (p.valueLabel.getPosition(), juce::Point<int> (0, -12));
    // The countdown restarts at the full 25 ticks on every knob report.
    EXPECT_EQ (p.valueLabelCountdown, readoutTicks);
    EXPECT_EQ (p.getTimerInterval(), 60);

    // Every control where the artwork expects it, the wheel, ring and dial sharing a centre.
    EXPECT_EQ (p.mainWheel->getBounds().getCentre(), juce::Point<int> (257, 231));
    EXPECT_EQ (p.mainRing->getBounds().getCentre(), juce::Point<int> (257, 231));
    EXPECT_EQ (p.timbreWheel->getBounds().getCentre(), juce::Point<int> (769, 231));
    EXPECT_EQ (p.keyboard.getBounds(), juce::Rectangle<int> (89, 526, 336, 36));
    EXPECT_EQ (p.sizeToggleButton.getBounds(), juce::Rectangle<int> (472, 331, 39, 96));

    // The read-out lies in front of everything.
    EXPECT_EQ (p.getIndexOfChildComponent (&p.valueLabel), p.getNumChildComponents() - 1);
    EXPECT_LT (p.getIndexOfChildComponent (&p.mainFollow), p.getIndexOfChildComponent (p.mainRing.get()));
    EXPECT_LT (p.getIndexOfChildComponent (p.mainRing.get()), p.getIndexOfChildComponent (p.mainWheel.get()));
}

TEST_F (Panel, KnobsReachTheirOwnWheelThroughTheirParameters)
{
    openEditor();
    auto& p = panel();

    struct Case { juce::Slider* knob; int wheel; double value; };
    const Case cases[] {
        { &p.mainGravityKnob,   0, 1.0 },
        { &p.mainInertiaKnob,   0, 0.25 },
        { &p.mainSmoothKnob,    0, 0.75 },
        { &p.timbreGravityKnob, 1, 0.125 },
        { &p.timbreInertiaKnob, 1, 1.0 },
        { &p.timbreSmoothKnob,  1, 0.375 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob->getBounds().toString());
        // The other wheel is copied so the test can prove that this knob leaves it alone.
        const WheelState otherBefore = processor.wheels[1 - c.wheel];

        // An independent wheel with the same rate gives the expected coefficients.
        WheelState expected;
        // With a rate scale of 1 the setter is expected to give exactly the coefficients the
        // processor's own wheel ends up with.
        expected.rateScale = 1.0;
        expected.pull = (double) processor.wheels[c.wheel].pull;
        expected.acceleration = (double) processor.wheels[c.wheel].acceleration;
        expected.glideStep = (double) processor.wheels[c.wheel].glideStep;
        // Only the setter that matches the knob's kind runs, so the other two coefficients keep
        // the wheel's current values.
        if (c.knob == &p.mainGravityKnob || c.knob == &p.timbreGravityKnob)  expected.setGravity (c.value);
        if (c.knob == &p.mainInertiaKnob || c.knob == &p.timbreInertiaKnob)  expected.setInertia (c.value);
        if (c.knob == &p.mainSmoothKnob  || c.knob == &p.timbreSmoothKnob)   expected.setSmooth (c.value);

        // With a synchronous notification the parameter changes right away, and the next block
        // passes it on to the wheel.
        c.knob->setValue (c.value, juce::sendNotificationSync);
        audioBlock();

        const auto& w = processor.wheels[c.wheel];
        EXPECT_DOUBLE_EQ (w.pull, expected.pull);
        EXPECT_DOUBLE_EQ (w.acceleration, expected.acceleration);
        EXPECT_DOUBLE_EQ (w.glideStep, expected.glideStep);
        const auto& other = processor.wheels[1 - c.wheel];
        EXPECT_EQ ((double) other.pull, (double) otherBefore.pull);
        EXPECT_EQ ((double) other.acceleration, (double) otherBefore.acceleration);
        EXPECT_EQ ((double) other.glideStep, (double) otherBefore.glideStep);

        const auto knob = c.knob->getBounds();
        // The label is centred on the knob and sits 12 pixels above its top. For example, (123,
        // 410) in the next test puts the gravity knob's centre at x 123 and its top at 422.
        EXPECT_EQ (p.valueLabel.getPosition(), juce::Point<int> (knob.getX() + knob.getWidth() / 2, knob.getY() - 12));
        // The text uses two decimals, so 0.25 shows as "0.25".
        EXPECT_EQ (p.valueLabel.getText(), juce::String (c.value, 2, false));
    }

    // Gravity fully up closes 0.4 % of the distance per sample at 44.1 kHz.
    EXPECT_NEAR ((double) processor.wheels[0].pull, 0.004, 1e-15);
    // No timer tick ran in the loop, so the read-out is still up.
    EXPECT_EQ (p.valueLabel.isVisible(), true);
}

TEST_F (Panel, GravityKnobAtFullShowsItsReadoutAboveTheKnob)
{
    openEditor();
    auto& p = panel();
    p.mainGravityKnob.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (p.valueLabel.getText(), "1.00");
    EXPECT_EQ (p.valueLabel.getPosition(), juce::Point<int> (123, 410));
    // The read-out takes its typeface from the dial's font.
    EXPECT_EQ (p.valueLabel.getFont().getTypefaceName(), p.mainFollow.font.getTypefaceName());
}

TEST_F (Panel, MixerKnobShowsItsReadoutButTouchesNoWheel)
{
    openEditor();
    auto& p = panel();
    const WheelState before[2] { processor.wheels[0], processor.wheels[1] };

    p.mixerKnob.setValue (0.25, juce::sendNotificationSync);
    // The mixer knob's centre is at x 470 and its top at 504.
    EXPECT_EQ (p.valueLabel.getPosition(), juce::Point<int> (470, 492));
    EXPECT_EQ (p.valueLabel.getText(), "0.25");
    // The knob writes its parameter, but no wheel reads that parameter.
    EXPECT_FLOAT_EQ (parameter ("mixerPar"), 0.25f);

    for (int w = 0; w < 2; ++w)
    {
        EXPECT_EQ ((double) processor.wheels[w].pull, (double) before[w].pull);
        EXPECT_EQ ((double) processor.wheels[w].acceleration, (double) before[w].acceleration);
        EXPECT_EQ ((double) processor.wheels[w].glideStep, (double) before[w].glideStep);
    }
}

TEST_F (Panel, HostAutomationOfACoefficientReachesTheWheelWithTheEditorOpenOrClosed)
{
    openEditor();
    processor.setParameterValue ("mainGravityPar", 1.0f);
    audioBlock();
    EXPECT_NEAR ((double) processor.wheels[0].pull, 0.004, 1e-15);
    // A change made by the host also moves the knob that is attached to the parameter.
    EXPECT_EQ (panel().mainGravityKnob.getValue(), 1.0);

    closeEditor();
    processor.setParameterValue ("mainGravityPar", 0.0f);
    audioBlock();
    // With the editor closed the parameter still reaches the wheel. Gravity 0 gives a pull of
    // 0.004 × 0.002 = 0.000008 per sample.
    EXPECT_NEAR ((double) processor.wheels[0].pull, 0.004 * 0.002, 1e-18);
}

TEST_F (Panel, ReadoutHidesTwentyFiveTicksAfterTheLastKnobChange)
{
    openEditor();
    auto& p = panel();

    // 24 ticks leave the label up, and the 25th hides it and brings the countdown to 0.
    for (int i = 0; i < readoutTicks - 1; ++i)
        p.timerCallback();
    EXPECT_TRUE (p.valueLabel.isVisible());
    p.timerCallback();
    EXPECT_FALSE (p.valueLabel.isVisible());
    EXPECT_EQ (p.valueLabelCountdown, 0);

    // Two changes about a second apart: visible until 1.5 s after the second.
    p.mainInertiaKnob.setValue (0.2, juce::sendNotificationSync);
    // 17 ticks is about 1.02 s.
    for (int i = 0; i < 17; ++i)
        p.timerCallback();
    // This second change restarts the countdown at 25, so the label does not hide after the 8
    // ticks left over from the first change.
    p.mainInertiaKnob.setValue (0.3, juce::sendNotificationSync);
    for (int i = 0; i < readoutTicks - 1; ++i)
        p.timerCallback();
    EXPECT_TRUE (p.valueLabel.isVisible());
    p.timerCallback();
    EXPECT_FALSE (p.valueLabel.isVisible());
}

TEST_F (Panel, SnapButtonSetsTheWheelStepAndThePitchBendStepButNotTheRing)
{
    openEditor();
    auto& p = panel();

    // The pitch-bend step is the processor's, from the parameter the button sets.
    p.mainSnapButton.setToggleState (false, juce::sendNotificationSync);
    // The processor reads the mainSnap parameter only in a block.
    audioBlock();
    EXPECT_EQ (p.mainSnapButton.getButtonText(), "Off");
    EXPECT_EQ (p.mainWheel->snapTo, 0.0);
    EXPECT_EQ (processor.getPitchBendSnap(), 0.0);
    // The ring keeps the range step whatever the snap button says.
    EXPECT_EQ (p.mainRing->snapTo, 12.0);
    EXPECT_EQ (parameter ("mainSnap"), 0.0f);

    p.timbreSnapButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (p.timbreSnapButton.getButtonText(), "Off");
    EXPECT_EQ (p.timbreWheel->snapTo, 0.0);
    EXPECT_EQ (p.timbreRing->snapTo, 12.0);

    // The timbre button never touches the pitch-bend step.
    p.mainSnapButton.setToggleState (true, juce::sendNotificationSync);
    audioBlock();
    EXPECT_EQ (processor.getPitchBendSnap(), 12.0);
    // Switching timbre snap on and off again must leave the pitch-bend step at the main wheel's
    // 12.
    p.timbreSnapButton.setToggleState (true, juce::sendNotificationSync);
    p.timbreSnapButton.setToggleState (false, juce::sendNotificationSync);
    audioBlock();
    EXPECT_EQ (processor.getPitchBendSnap(), 12.0);
}

TEST_F (Panel, RangeBoxSetsTheRingAlwaysAndTheWheelOnlyWhileSnapping)
{
    openEditor();
    auto& p = panel();

    p.mainSnapButton.setToggleState (false, juce::sendNotificationSync);
    // The index, not the semitones, is what goes into the parameter, as the check of "mainRange"
    // reading 5 shows.
    p.mainRangeBox.setSelectedItemIndex (5, juce::sendNotificationSync);   // "48"
    EXPECT_EQ (p.mainRangeSemitones, 48.0);
    EXPECT_EQ (p.mainRing->snapTo, 48.0);
    // While snap is off the wheel stays free, even though the range has changed.
    EXPECT_EQ (p.mainWheel->snapTo, 0.0);
    audioBlock();
    EXPECT_EQ (processor.getPitchBendSnap(), 0.0);
    EXPECT_FLOAT_EQ (parameter ("mainRange"), 5.0f);

    p.mainSnapButton.setToggleState (true, juce::sendNotificationSync);
    audioBlock();
    // Turning snap back on gives the wheel the stored range of 48.
    EXPECT_EQ (p.mainWheel->snapTo, 48.0);
    EXPECT_EQ (processor.getPitchBendSnap(), 48.0);

    // The timbre box works on its own wheel only.
    p.timbreRangeBox.setSelectedItemIndex (0, juce::sendNotificationSync);   // "2"
    EXPECT_EQ (p.timbreRangeSemitones, 2.0);
    EXPECT_EQ (p.timbreRing->snapTo, 2.0);
    // Timbre snap is still on here, so the wheel follows the box.
    EXPECT_EQ (p.timbreWheel->snapTo, 2.0);
    EXPECT_EQ (p.mainWheel->snapTo, 48.0);
    audioBlock();
    EXPECT_EQ (processor.getPitchBendSnap(), 48.0);

    // A host moving the range parameter updates the box and the steps.
    processor.setParameterValue ("timbRange", 4.0f);
    // Parameter value 4 selects the item "24", and the timbre wheel takes that step because snap
    // is on.
    EXPECT_EQ (p.timbreRangeBox.getText(), "24");
    EXPECT_EQ (p.timbreWheel->snapTo, 24.0);
}

TEST_F (Panel, MidiButtonSetsTheModeAndRestartsTheFadeOnlyForSingle)
{
    openEditor();
    auto& p = panel();
    // A fade in progress, so the test can tell whether it was left alone or reset.
    processor.fadeGain = 0.7f;

    // The processor follows the parameter the button sets, at its next block.
    p.midiOptionsButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (p.midiOptionsButton.getButtonText(), "Multi");
    audioBlock();
    EXPECT_FALSE (processor.singleNoteMode);
    // Switching to Multi keeps the fade where it was.
    EXPECT_EQ ((float) processor.fadeGain, 0.7f);
    EXPECT_EQ (parameter ("midiOptions"), 0.0f);

    p.midiOptionsButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (p.midiOptionsButton.getButtonText(), "Single");
    audioBlock();
    EXPECT_TRUE (processor.singleNoteMode);
    // Going back to Single restarts the fade from 0.
    EXPECT_EQ ((float) processor.fadeGain, 0.0f);
}

TEST_F (Panel, OpensInMultiModeWithoutTouchingTheFade)
{
    // The mode is set before the editor exists, so the panel must open already showing it.
    setParameter ("midiOptions", 0.0f);
    audioBlock();
    processor.fadeGain = 1.0f;
    openEditor();
    audioBlock();
    EXPECT_EQ (panel().midiOptionsButton.getButtonText(), "Multi");
    EXPECT_FALSE (processor.singleNoteMode);
    EXPECT_EQ ((float) processor.fadeGain, 1.0f);
}

TEST_F (Panel, TimerClearsTheKeyboardFlagAndLeavesTheSizeAloneWhenNothingChanged)
{
    auto& e = openEditor();
    e.setVisible (true);
    auto& p = panel();
    // One tick before the bounds are recorded, so the comparison starts from the state after a
    // tick.
    p.timerCallback();
    const auto bounds = e.getBounds();

    processor.keyboardChanged = true;
    // A tick clears the keyboard flag even though the size stays the same.
    p.timerCallback();
    EXPECT_FALSE (processor.keyboardChanged);
    EXPECT_EQ (e.getBounds(), bounds);
    EXPECT_FALSE (processor.sizeChanged);
}

TEST_F (Panel, ClosingTheEditorRemovesEveryAttachmentBeforeItsControlIsDestroyed)
{
    // An attachment removes itself from its control when it is deleted; the
    // size button is declared after the attachments, so it would be gone first.
    openEditor();

    // Records how many attachments still exist at the moment the size button is deleted.
    struct Watch : juce::ComponentListener
    {
        EditorMain* panel = nullptr;
        // -1 shows that the callback never ran, and the check then fails.
        int attachmentsLeft = -1;

        void componentBeingDeleted (juce::Component&) override
        {
            // All three attachment lists are counted, so any one left over is caught.
            attachmentsLeft = panel->buttonAttachments.size() + panel->sliderAttachments.size()
                            + panel->comboBoxAttachments.size();
        }
    } watch;

    watch.panel = &panel();
    panel().sizeToggleButton.addComponentListener (&watch);
    closeEditor();

    EXPECT_EQ (watch.attachmentsLeft, 0);
}

TEST_F (Panel, TimerKeepsTheShiftStateForPitchBendSnapping)
{
    openEditor();

    for (const bool shift : { true, false })
    {
        // Sets JUCE's global modifier state, which the panel reads on its next tick.
        juce::ModifierKeys::currentModifiers = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier)
                                                     : juce::ModifierKeys();
        panel().timerCallback();
        // After each tick the processor's flag must match the key, set and cleared alike.
        EXPECT_EQ ((bool) processor.shiftHeld, shift);
    }
}
