#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class EditorConnection;

namespace juce
{

/** The slider of the two wheels and of their scale rings.

    It snaps dragged values to whole steps of its travel, counted from the
    centre (one step per semitone of the wheel's range), and on the wheels
    ("MainWheel", "TimbreWheel") a right-click or Ctrl-click opens a field in
    which a shift in semitones, or arithmetic, can be typed. Lives on the
    message thread only.
*/
class SnapSlider : public Slider,
                   public TextEditor::Listener,
                   public Timer
{
public:
    explicit SnapSlider (EditorConnection& processor);
    ~SnapSlider() override;

    /** Also picks the wheel this slider stands for from the name. */
    void setName (const String& newName) override;

    double snapValue (double attemptedValue, DragMode) override;
    void mouseDown (const MouseEvent&) override;

    void textEditorReturnKeyPressed (TextEditor&) override;
    void textEditorEscapeKeyPressed (TextEditor&) override;
    void textEditorFocusLost (TextEditor&) override;

    /** Removes the typed entry's title, once per start. */
    void timerCallback() override;

    /** Selects the smallest range, from the current one up, that holds the
        shift and puts the wheel there at once; otherwise says "out of range". */
    void applyTypedValue (int wheel, float semitones);

    int getWheelIndex() const noexcept                { return wheelIndex; }
    TextEditor* getValueEditor() const noexcept       { return valueEditor.get(); }
    Label* getValueEditorTitle() const noexcept       { return valueEditorTitle.get(); }

    /** Snapping steps over the whole travel: the range in semitones while
        snapping is on, 0 for free movement. The panel writes it; snapping
        and the scale ring's drawing read it. */
    double snapTo = 0.0;

private:
    void closeValueEditor();

    std::unique_ptr<TextEditor> valueEditor;
    std::unique_ptr<Label> valueEditorTitle;
    int wheelIndex = -1;
    Font font;
    EditorConnection* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapSlider)
};

/** x rounded to the given number of significant digits, in fixed notation
    (1.5 -> "1.50", 0 -> "0.00", 1 -> "1.000" with 3 digits). */
String formatSignificant (float x, int digits);

} // namespace juce
