// The wheel slider: snapping toward the centre, the wheel index from the name,
// and the typed entry (opening, range search, errors, Escape, title timer).
#include "EditorFixture.h"

namespace
{
    /** Holds the framework's shared modifier state for one scope. */
    struct ScopedModifiers
    {
        // Sets the framework's global modifier state on construction and puts the saved value back
        // on destruction. The shift cases below work this way rather than through the event's
        // modifiers: with Shift held here, snapValue returns the attempted value unchanged.
        explicit ScopedModifiers (juce::ModifierKeys m) : saved (juce::ModifierKeys::currentModifiers)
        {
            juce::ModifierKeys::currentModifiers = m;
        }
        // Restores the saved value when the object leaves scope, so each loop iteration, and each
        // later test, starts with the modifiers that were held before.
        ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = saved; }
        juce::ModifierKeys saved;
    };

    // Builds a single click at the component's centre, in its local coordinates. The same time
    // serves as both the event time and the press time, the click count is 1, and the event is not
    // marked as moved since the press.
    juce::MouseEvent clickAt (juce::Component& c, juce::ModifierKeys mods)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, centre, now, 1, false };
    }

    // The right button alone, Ctrl with the left button, and the left button alone: the three
    // kinds of press the typed-entry tests tell apart.
    const juce::ModifierKeys rightClick { juce::ModifierKeys::rightButtonModifier };
    const juce::ModifierKeys ctrlLeftClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
    const juce::ModifierKeys leftClick { juce::ModifierKeys::leftButtonModifier };

    /** A whole click: a click that starts a drag also ends it. */
    void click (juce::Component& c, juce::ModifierKeys mods)
    {
        // The same event is used for the press and the release. Without the mouseUp, a left click
        // would leave a drag open on the slider.
        const auto e = clickAt (c, mods);
        c.mouseDown (e);
        c.mouseUp (e);
    }

    // Counts sliderDragStarted calls only. sliderValueChanged must be overridden because it is
    // pure virtual in juce::Slider::Listener.
    struct DragCounter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragStarted (juce::Slider*) override { ++starts; }
        int starts = 0;
    };
}

//==============================================================================
class SnapSliderAlone : public EditorFixture
{
protected:
    // A slider built on the processor alone, without an editor, so snapping and naming are tested
    // in isolation.
    juce::SnapSlider slider { processor };
};

TEST_F (SnapSliderAlone, SnapsTowardTheCentreUnlessFreeOrShiftIsHeld)
{
    // Offsets are measured from the centre 0.5 in steps of 1/snapTo. Example: snapTo 12 and 0.7
    // give 0.2 × 12 = 2.4 steps, truncated to 2, which is 0.5 + 2/12. At snapTo 2, 0.99 gives 0.98
    // steps, truncated to 0, which is the centre. A snapTo of 0 or below leaves the value free.
    struct Case { double snapTo; double attempted; double expected; };
    const Case cases[] {
        { 0.0, 0.7, 0.7 },                        // free movement
        { -1.0, 0.31, 0.31 },
        { 12.0, 0.7, 0.5 + 2.0 / 12.0 },          // 2.4 steps: truncated, not rounded to 3
        { 12.0, 0.3, 0.5 - 2.0 / 12.0 },
        { 12.0, 1.0, 1.0 },
        { 12.0, 0.0, 0.0 },
        { 12.0, 0.5, 0.5 },
        { 48.0, 0.5 + 1.9 / 48.0, 0.5 + 1.0 / 48.0 },
        { 2.0, 0.99, 0.5 },                       // inside the first step above the centre
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.snapTo) + " " + juce::String (c.attempted));
        slider.snapTo = c.snapTo;
        // An absolute drag with no modifiers held is snapped.
        EXPECT_NEAR (slider.snapValue (c.attempted, juce::Slider::absoluteDrag), c.expected, 1e-15);

        // Shift is held only until the end of this iteration, so the next iteration's unshifted
        // check runs without it. With Shift held, even a velocity drag passes the value through
        // exactly.
        const ScopedModifiers shift (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        EXPECT_EQ (slider.snapValue (c.attempted, juce::Slider::velocityDrag), c.attempted);
    }
}

TEST_F (SnapSliderAlone, NameSelectsTheWheel)
{
    EXPECT_EQ (slider.getWheelIndex(), -1);

    // The match is exact: case matters and trailing spaces are not trimmed, so only the two exact
    // names select a wheel.
    const std::pair<const char*, int> cases[] {
        { "MainWheel", 0 }, { "TimbreWheel", 1 }, { "mainwheel", -1 }, { "", -1 }, { "MainWheel ", -1 }
    };

    for (auto& [name, index] : cases)
    {
        slider.setName (name);
        EXPECT_EQ (slider.getName(), juce::String (name));
        EXPECT_EQ (slider.getWheelIndex(), index) << name;
    }
}

TEST (FormatSignificant, RoundsToSignificantDigitsInFixedNotation)
{
    // Each case gives the input, the digit count and the expected text. Rounding happens at the
    // last digit kept, for example 2.3456 to "2.35" and -23.456 to "-23.5". A whole number with as
    // many digits as asked, such as 123.4 with 3, loses its decimals.
    const std::tuple<float, int, const char*> cases[] {
        { 1.5f, 3, "1.50" },   { -1.5f, 3, "-1.50" }, { 12.0f, 3, "12.0" },  { 24.0f, 3, "24.0" },
        { 0.25f, 3, "0.250" }, { 2.3456f, 3, "2.35" }, { 0.0f, 3, "0.00" },  { 0.0f, 1, "0" },
        { 0.0f, 4, "0.000" },  { 1.0f, 3, "1.000" },   { 10.0f, 3, "10.00" }, { -23.456f, 3, "-23.5" },
        { 123.4f, 3, "123" },  { 0.01234f, 2, "0.012" },
    };

    for (auto& [x, digits, expected] : cases)
        EXPECT_EQ (juce::formatSignificant (x, digits), juce::String (expected)) << x << " / " << digits;
}

//==============================================================================
class TypedEntry : public EditorFixture
{
protected:
    // Every typed-entry test starts on the main wheel of an open editor. A test that needs the
    // timbre wheel changes this pointer.
    TypedEntry()
    {
        openEditor();
        wheel = panel().mainWheel.get();
    }

    // Throws when no field appears, so a test stops instead of dereferencing null.
    juce::TextEditor& open (juce::SnapSlider& s)
    {
        click (s, rightClick);
        if (s.getValueEditor() == nullptr)
            throw std::runtime_error ("no field opened");
        return *s.getValueEditor();
    }

    /** Types the text into a freshly opened field and presses Return. */
    juce::TextEditor& enter (const juce::String& text)
    {
        // Each call opens a new field. setText does not notify, and the Return handler is then
        // called directly, as a key press would call it.
        auto& field = open (*wheel);
        field.setText (text, false);
        wheel->textEditorReturnKeyPressed (field);
        return field;
    }

    juce::SnapSlider* wheel = nullptr;
};

TEST_F (TypedEntry, RightOrCtrlClickOpensTheFieldOnWheelsOnly)
{
    auto& p = panel();
    DragCounter drags;
    p.mainWheel->addListener (&drags);
    p.mainRing->addListener (&drags);
    p.timbreWheel->addListener (&drags);

    // The ring opens no field for either press and gets no child component. The Ctrl-left press
    // still starts the ring's drag.
    click (*p.mainRing, rightClick);
    click (*p.mainRing, ctrlLeftClick);
    EXPECT_EQ (p.mainRing->getValueEditor(), nullptr);
    EXPECT_EQ (p.mainRing->getNumChildComponents(), 0);
    EXPECT_EQ (drags.starts, 1);   // only the ctrl-click with the left button reaches the ring's drag

    click (*p.mainWheel, rightClick);
    EXPECT_NE (p.mainWheel->getValueEditor(), nullptr);
    EXPECT_EQ (drags.starts, 1);   // a right-click never starts a drag

    click (*p.timbreWheel, leftClick);
    EXPECT_EQ (p.timbreWheel->getValueEditor(), nullptr);
    EXPECT_EQ (drags.starts, 2);

    // On a wheel with no field yet, so the field is this click's doing.
    click (*p.timbreWheel, ctrlLeftClick);
    EXPECT_NE (p.timbreWheel->getValueEditor(), nullptr);
    EXPECT_EQ (drags.starts, 3);   // Ctrl with the left button does both

    p.mainWheel->removeListener (&drags);
    p.mainRing->removeListener (&drags);
    p.timbreWheel->removeListener (&drags);
}

// Both the field and the title are 128 wide and centred horizontally on the wheel's centre (165,
// 165). The title sits above the field.
TEST_F (TypedEntry, FieldOpensOverTheCentreWithTheWheelsCurrentShift)
{
    auto& field = open (*wheel);
    EXPECT_EQ (field.getText(), "0.00");
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (165 - 64, 165 - 20, 128, 40));
    EXPECT_TRUE (field.isVisible());
    EXPECT_EQ (field.getName(), "MainWheel");
    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), juce::Colour (20, 0, 51));

    auto* title = wheel->getValueEditorTitle();
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "enter value");
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (165 - 64, 165 - 50, 128, 20));
    EXPECT_FALSE (wheel->isTimerRunning());

    // The shown value is (position − 0.5) times the current range's span, here 12: 0.125 × 12 =
    // 1.5.
    processor.wheels[0].position = 0.625;   // +1.5 semitones at range 12
    EXPECT_EQ (open (*wheel).getText(), "1.50");

    // The timbre wheel uses the same rule: −0.25 × 12 = −3.
    processor.wheels[1].position = 0.25;
    EXPECT_EQ (open (*panel().timbreWheel).getText(), "-3.00");
}

TEST_F (TypedEntry, PicksTheSmallestRangeFromTheCurrentOneThatHoldsTheValue)
{
    struct Case { float startRange; const char* text; float range; float wheelValue; };
    // From the cases, the spans are 2 semitones at range 0, 12 at range 3, 24 at range 4 and 48 at
    // range 5, and the stored position is typed / span + 0.5. Example: "7" does not fit ±6 at
    // range 3, so range 4 is used: 7/24 + 0.5. "1-2" at range 0 is −1, the lower edge, so 0.
    const Case cases[] {
        { 3.0f, "6",   3.0f, 1.0f },                  // exactly the half-width counts as inside
        { 3.0f, "7",   4.0f, 7.0f / 24.0f + 0.5f },
        { 3.0f, "3*4", 4.0f, 1.0f },
        { 3.0f, "-2.5", 3.0f, -2.5f / 12.0f + 0.5f },
        { 5.0f, "1",   5.0f, 1.0f / 48.0f + 0.5f },   // never a smaller range
        { 0.0f, "1-2", 0.0f, 0.0f },
        { 0.0f, "",    0.0f, 0.5f },                  // an empty text reads as 0
        { 1.0f, "24",  5.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The range is set before each entry so that the search starts from the case's range.
        setParameter ("mainRange", c.startRange);
        auto& field = enter (c.text);

        EXPECT_FLOAT_EQ (parameter ("mainRange"), c.range);
        EXPECT_FLOAT_EQ (parameter ("mainWheelPar"), c.wheelValue);
        EXPECT_FALSE (field.isVisible());
        EXPECT_TRUE (wheel->isTimerRunning());
        EXPECT_EQ (wheel->getValueEditorTitle()->getText(), "enter value");

        // The wheel stands there from the audio thread's next block, at rest;
        // the slider and its step follow at once.
        audioBlock();
        const auto& w = processor.wheels[0];
        EXPECT_DOUBLE_EQ (w.value, (double) c.wheelValue);
        EXPECT_DOUBLE_EQ (w.position, (double) c.wheelValue);
        EXPECT_EQ ((double) w.velocity, 0.0);
        EXPECT_FLOAT_EQ ((float) wheel->getValue(), c.wheelValue);
        // The snapping step follows the range that was chosen.
        EXPECT_EQ (wheel->snapTo, rangeSemitones[(size_t) c.range]);
    }
}

TEST_F (TypedEntry, SingleModeNoteOffsetStaysOnTopOfTheTypedShift)
{
    // The note offset is added on top of the typed position at 1/24 per semitone, because "7"
    // selects the 24-semitone span. The value leaves the offset out.
    processor.wheels[0].noteOffset = 5.0;
    enter ("7");   // range 24
    audioBlock();
    EXPECT_DOUBLE_EQ (processor.wheels[0].position, (double) (7.0f / 24.0f + 0.5f) + 5.0 / 24.0);
    EXPECT_DOUBLE_EQ (processor.wheels[0].value, (double) (7.0f / 24.0f + 0.5f));
}

TEST_F (TypedEntry, TimbreWheelUsesItsOwnParameters)
{
    // Only the timbre parameters change. "−9" falls outside ±6, so the timbre range becomes 4, and
    // the main wheel keeps its defaults.
    wheel = panel().timbreWheel.get();
    enter ("-9");
    EXPECT_FLOAT_EQ (parameter ("timbRange"), 4.0f);
    EXPECT_FLOAT_EQ (parameter ("timbWheelPar"), -9.0f / 24.0f + 0.5f);
    EXPECT_FLOAT_EQ (parameter ("mainRange"), 3.0f);
    EXPECT_FLOAT_EQ (parameter ("mainWheelPar"), 0.5f);
    audioBlock();
    EXPECT_DOUBLE_EQ (processor.wheels[1].position, (double) (-9.0f / 24.0f + 0.5f));
}

TEST_F (TypedEntry, ValueBeyondEveryRangeSaysOutOfRangeAndChangesNothing)
{
    // Every value here lies beyond ±24, the half of the widest span. 24.5 is only just past the
    // edge, and 24 itself would fit.
    for (const char* text : { "-30", "24.5", "1000000" })
    {
        SCOPED_TRACE (text);
        const double positionBefore = processor.wheels[0].position;
        auto& field = enter (text);

        auto* title = wheel->getValueEditorTitle();
        ASSERT_NE (title, nullptr);
        EXPECT_EQ (title->getText(), "out of range");
        EXPECT_EQ (title->findColour (juce::Label::textColourId), juce::Colours::lightgrey);
        EXPECT_FALSE (field.isVisible());
        EXPECT_TRUE (wheel->isTimerRunning());
        EXPECT_FLOAT_EQ (parameter ("mainRange"), 3.0f);
        EXPECT_FLOAT_EQ (parameter ("mainWheelPar"), 0.5f);
        audioBlock();
        EXPECT_EQ ((double) processor.wheels[0].position, positionBefore);

        // Calling the timer directly stands in for its one-second timeout. The title goes and the
        // timer stops.
        wheel->timerCallback();
        EXPECT_EQ (wheel->getValueEditorTitle(), nullptr);
        EXPECT_FALSE (wheel->isTimerRunning());
    }
}

TEST_F (TypedEntry, ParseErrorLeavesTheFieldOpenAndStartsNoTimer)
{
    // None of these texts parses. The field stays open with the text as typed, the title does not
    // change, and no timer starts.
    for (const char* text : { "3*", "*2", "1..2", "+" })
    {
        SCOPED_TRACE (text);
        auto& field = enter (text);
        EXPECT_TRUE (field.isVisible());
        EXPECT_EQ (field.getText(), text);
        EXPECT_EQ (wheel->getValueEditor(), &field);
        EXPECT_EQ (wheel->getValueEditorTitle()->getText(), "enter value");
        EXPECT_FALSE (wheel->isTimerRunning());
        EXPECT_FLOAT_EQ (parameter ("mainWheelPar"), 0.5f);
    }
}

TEST_F (TypedEntry, InfiniteOrUndefinedResultKeepsTheFieldAndTimesTheTitleOut)
{
    // Division by zero gives an infinite or undefined result. Unlike an out-of-range value, the
    // field stays open, and only the title is timed out.
    for (const char* text : { "1/0", "-1/0", "0/0" })
    {
        SCOPED_TRACE (text);
        auto& field = enter (text);
        EXPECT_TRUE (field.isVisible());
        EXPECT_EQ (wheel->getValueEditor(), &field);
        EXPECT_TRUE (wheel->isTimerRunning());
        EXPECT_FLOAT_EQ (parameter ("mainWheelPar"), 0.5f);
        EXPECT_FLOAT_EQ (parameter ("mainRange"), 3.0f);

        wheel->timerCallback();
        EXPECT_EQ (wheel->getValueEditorTitle(), nullptr);
        EXPECT_EQ (wheel->getValueEditor(), &field);   // the field itself stays
    }
}

TEST_F (TypedEntry, EscapeOrFocusLossClosesTheFieldAndTheTitleFollowsAfterTheTimer)
{
    // Runs once for each way of closing: Escape first, then focus loss. Both must close the field
    // at once and leave the title for the 1000 ms timer.
    for (int focusLoss = 0; focusLoss < 2; ++focusLoss)
    {
        auto& field = open (*wheel);
        if (focusLoss == 1)
            wheel->textEditorFocusLost (field);
        else
            wheel->textEditorEscapeKeyPressed (field);

        EXPECT_EQ (wheel->getValueEditor(), nullptr);
        ASSERT_NE (wheel->getValueEditorTitle(), nullptr);
        EXPECT_EQ (wheel->getValueEditorTitle()->getText(), "enter value");
        EXPECT_TRUE (wheel->isTimerRunning());
        EXPECT_EQ (wheel->getTimerInterval(), 1000);

        wheel->timerCallback();
        EXPECT_EQ (wheel->getValueEditorTitle(), nullptr);
        EXPECT_EQ (wheel->getNumChildComponents(), 0);
    }
}

TEST_F (TypedEntry, OpeningANewEntryStopsTheTitleTimerOfTheLastOne)
{
    // Leaves a title timer running from a completed entry.
    enter ("1");
    ASSERT_TRUE (wheel->isTimerRunning());

    auto& field = open (*wheel);
    EXPECT_FALSE (wheel->isTimerRunning());
    EXPECT_EQ (wheel->getValueEditorTitle()->getText(), "enter value");
    // One field and one title: nothing from the earlier entry is left beside them.
    EXPECT_EQ (wheel->getNumChildComponents(), 2);   // the old field and title were replaced
    EXPECT_TRUE (field.isVisible());
}

TEST_F (TypedEntry, FieldAcceptsOnlyDigitsAndArithmeticUpToTwentyCharacters)
{
    // Letters, spaces, brackets and the comma are dropped. The kept characters stop at twenty, so
    // the text ends at "…7.89012345".
    auto& field = open (*wheel);
    field.setText ({}, false);
    field.insertTextAtCaret ("1a2 (3)+4/5*6-7.8,9abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_EQ (field.getText(), "123+4/5*6-7.89012345");
}

//==============================================================================
using WheelDrag = TypedEntry;

TEST_F (WheelDrag, DraggedWheelSnapsThroughToItsParameterUnlessShiftIsHeld)
{
    // 100 pixels up is 0.4 of the travel (250 pixels for the whole of it): from
    // the centre 4.8 semitones at range 12, snapped toward the centre to 4.
    struct Case { bool shift; float expected; };
    // Without Shift the wheel moves 4.8 semitones and snaps to 4. With Shift, 0.5 + 0.4 is kept as
    // it is.
    const Case cases[] { { false, (float) (0.5 + 4.0 / 12.0) }, { true, 0.9f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shift);
        setParameter ("mainWheelPar", 0.5f);
        // withFlags adds Shift to the left button. The global state set on the next line is what
        // the slider checks for Shift.
        const auto mods = c.shift ? leftClick.withFlags (juce::ModifierKeys::shiftModifier) : leftClick;
        const ScopedModifiers held (mods);

        const auto down = clickAt (*wheel, mods);
        wheel->mouseDown (down);
        const auto now = juce::Time::getCurrentTime();
        // The drag keeps the press's position and time as its press data and is marked as moved
        // since the press.
        const juce::MouseEvent drag { down.source, down.position.translated (0.0f, -100.0f), mods,
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      wheel, wheel, now, down.position, down.eventTime, 1, true };
        wheel->mouseDrag (drag);
        wheel->mouseUp (drag);

        // The tolerance allows for the parameter's float storage.
        EXPECT_NEAR (parameter ("mainWheelPar"), c.expected, 1e-6f);
    }
}
