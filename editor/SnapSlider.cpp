#include "SnapSlider.h"

#include "EmbeddedFonts.h"
#include "EditorConnection.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace juce
{

namespace
{
    const Colour entryBackground (0xff140033);
    constexpr int titleMillis = 1000;
}

SnapSlider::SnapSlider (EditorConnection& p)
    : font (EmbeddedFonts::makeFont()),
      processor (&p)
{
}

SnapSlider::~SnapSlider() = default;

void SnapSlider::setName (const String& newName)
{
    Component::setName (newName);

    if (newName == "MainWheel")
        wheelIndex = 0;
    else if (newName == "TimbreWheel")
        wheelIndex = 1;
    else
        wheelIndex = -1;
}

double SnapSlider::snapValue (double attemptedValue, DragMode)
{
    if (snapTo <= 0.0 || ModifierKeys::currentModifiers.isShiftDown())
        return attemptedValue;

    // Truncation, not rounding: a value between two steps goes to the one
    // nearer the centre, exactly as the processor quantises pitch-bend.
    return (int) ((attemptedValue - 0.5) * snapTo) / snapTo + 0.5;
}

void SnapSlider::mouseDown (const MouseEvent& e)
{
    // Right button or Ctrl on every platform: the framework's pop-up-menu flag
    // means the right button alone outside the Mac, which would lose Ctrl-click.
    if (wheelIndex != -1 && (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
    {
        valueEditor = std::make_unique<TextEditor> (getName());
        addAndMakeVisible (*valueEditor);

        const auto r = getLocalBounds();
        const int cx = r.getX() + r.getWidth() / 2;
        const int cy = r.getY() + r.getHeight() / 2;

        const float shift = (float) processor->getWheelRange (wheelIndex)
                          * ((float) processor->getWheelPosition (wheelIndex) - 0.5f);

        valueEditor->setCaretVisible (true);
        valueEditor->setInputRestrictions (20, "1234567890./*-+");
        valueEditor->setJustification (Justification::centred);
        valueEditor->setFont (font.withHeight (28.0f));
        valueEditor->setText (formatSignificant (shift, 3), false);
        valueEditor->setIndents (0, 0);
        valueEditor->setColour (TextEditor::backgroundColourId, entryBackground);
        valueEditor->setColour (TextEditor::textColourId, Colours::ghostwhite);
        valueEditor->setBounds (cx - 64, cy - 20, 128, 40);
        valueEditor->setWantsKeyboardFocus (true);
        // Only a component on screen can take the focus; a click always comes
        // from one, but a slider driven off screen (a snapshot, a test) is not.
        if (isShowing())
            valueEditor->grabKeyboardFocus();
        valueEditor->addListener (this);

        valueEditorTitle = std::make_unique<Label> ("input", "enter value");
        valueEditorTitle->setFont (font.withHeight (20.0f));
        valueEditorTitle->setJustificationType (Justification::centred);
        valueEditorTitle->setBounds (cx - 64, cy - 50, 128, 20);
        valueEditorTitle->setColour (Label::textColourId, Colours::grey);
        addAndMakeVisible (*valueEditorTitle);

        // A timer left running by an earlier entry would take the new title away.
        stopTimer();
    }

    if (! e.mods.isRightButtonDown())
        Slider::mouseDown (e);
}

void SnapSlider::textEditorReturnKeyPressed (TextEditor& field)
{
    String parseError;
    const Expression expression (field.getText(), parseError);

    if (parseError.isNotEmpty())
        return;

    const double result = expression.evaluate();

    if (std::isfinite (result))
    {
        applyTypedValue (wheelIndex, (float) result);
        field.setVisible (false);
    }

    startTimer (titleMillis);
}

void SnapSlider::textEditorEscapeKeyPressed (TextEditor&)
{
    closeValueEditor();
}

void SnapSlider::textEditorFocusLost (TextEditor&)
{
    closeValueEditor();
}

void SnapSlider::closeValueEditor()
{
    // The field's own notification is running; it bails out once the field is gone.
    valueEditor.reset();
    startTimer (titleMillis);
}

void SnapSlider::timerCallback()
{
    valueEditorTitle.reset();
    stopTimer();
}

void SnapSlider::applyTypedValue (int wheel, float semitones)
{
    if (wheel != 0 && wheel != 1)
        return;

    const auto& ids = wheelParameterIDs[wheel];
    const int currentIndex = jmax (0, (int) processor->getParameterTree().getRawParameterValue (ids.range)->load());

    // Never a smaller range than the current one: typing a small shift on a
    // wide wheel keeps the wheel's scale.
    for (int i = currentIndex; i < (int) rangeSemitones.size(); ++i)
    {
        // The half-width comparison of a typed value is done in single precision.
        const auto r = (float) rangeSemitones[(size_t) i];

        if (std::abs (semitones) <= r * 0.5f)
        {
            const float v = jlimit (0.0f, 1.0f, semitones / r + 0.5f);

            // The range first: its listener rescales the wheel to the new range
            // before the wheel's own value is set.
            processor->setParameterValue (ids.range, (float) i);
            processor->setParameterValue (ids.wheel, v);

            // The audio thread owns the puck's motion: the jump is asked for and
            // lands at its next block, so no step in flight can undo it.
            processor->requestWheelJump (wheel, (double) v);
            return;
        }
    }

    if (valueEditorTitle != nullptr)
    {
        valueEditorTitle->setColour (Label::textColourId, Colours::lightgrey);
        valueEditorTitle->setText ("out of range", dontSendNotification);
        valueEditorTitle->repaint();
    }

    startTimer (titleMillis);
}

String formatSignificant (float x, int digits)
{
    if (x == 0.0f)
        return digits < 2 ? String ("0") : "0.0" + String::repeatedString ("0", digits - 2);

    const int e = digits - (int) std::ceil (std::log10 (std::abs (x)));
    const double scale = std::pow (10.0, (double) e);
    const double r = std::round ((double) x * scale);

    std::ostringstream stream;
    stream << std::fixed << std::setprecision (jmax (e, 0)) << r / scale;
    return String (stream.str());
}

} // namespace juce
