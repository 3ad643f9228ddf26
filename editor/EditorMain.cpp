/*
 * Builds the editor panel: the constructor creates the look-and-feels, the controls and their
 * listeners, binds each control to a processor parameter through an attachment, and places every
 * control at its PanelLayout bounds. The listener handlers keep screen-only state in line with the
 * parameters: the snap steps of the rings and wheels, the button captions and a short-lived value
 * read-out. A 60 ms timer passes the Shift state to the processor, polls its size and keyboard
 * flags, and hides the read-out. The destructor removes the attachments before any control goes
 * and detaches every child from its look-and-feel.
 */
#include "EditorMain.h"

#include "BinaryData.h"
#include "EditorConnection.h"
#include "EmbeddedFonts.h"
#include "PanelLayout.h"

namespace
{
    // Period of the panel's timer; valueLabelTicks is counted in these ticks, so changing this
    // also changes how long the read-out stays.
    constexpr int timerMillis = 60;
    constexpr int valueLabelTicks = 25;   // 1.5 s after the last knob change

    // The slider keeps only a pointer to the look-and-feel, so the look-and-feel must outlive it;
    // the destructor arranges this.
    void styleRotary (juce::Slider& s, juce::LookAndFeel& lookAndFeel)
    {
        s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        s.setLookAndFeel (&lookAndFeel);
    }

    // Item IDs start at 1 because a ComboBox reserves 0 for "nothing selected", so item index i
    // shows rangeSemitones[i] and rangeForIndex maps it back; the second entry, for example, gets
    // ID 2 and index 1.
    void fillRangeBox (juce::ComboBox& box)
    {
        int id = 1;
        for (auto semitones : rangeSemitones)
            box.addItem (juce::String ((int) semitones), id++);

        box.setJustificationType (juce::Justification::centred);
    }

    // The clamp turns the -1 that getSelectedItemIndex returns with nothing selected into entry 0,
    // and never reads beyond entry 5.
    double rangeForIndex (int index)
    {
        return rangeSemitones[(size_t) juce::jlimit (0, 5, index)];
    }
}

EditorMain::EditorMain (EditorConnection& p)
    : audioProcessor (p)
{
    // Without system fonts the framework would draw none of the plain texts.
    EmbeddedFonts::installFallback (juce::LookAndFeel::getDefaultLookAndFeel());

    // Index 0 and index 1 select which wheel each dial reads; FollowDial accepts only these two.
    mainFollow.setProcessor (p, 0);
    timbreFollow.setProcessor (p, 1);
    keyboard.processor = &p;

    // A provisional size; updateSize later derives the width from the background and the size
    // divisor.
    setBounds (0, 0, 512, 512);

    wheelLookAndFeel = std::make_unique<MainRotaryDraw>();
    knobLookAndFeel = std::make_unique<RotaryTick>();
    knobLookAndFeel->setColour (juce::Slider::thumbColourId, juce::Colours::white);
    ringLookAndFeel = std::make_unique<RotaryDisplayTick>();
    ringLookAndFeel->setColour (juce::Slider::thumbColourId, juce::Colour (0xff203040));
    ringLookAndFeel->setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::antiquewhite);
    buttonLookAndFeel = std::make_unique<MarrowtideLookAndFeel>();
    buttonLookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff364e65));
    midiLookAndFeel = std::make_unique<MidiOptionsLookAndFeel>();

    // The background must be loaded here, because paint, computeAspectRatio and updateSize all
    // take their sizes from it.
    loadImages();

    mainWheel = std::make_unique<juce::SnapSlider> (p);
    styleRotary (*mainWheel, *wheelLookAndFeel);
    mainWheel->setName ("MainWheel");
    for (auto* knob : { &mainGravityKnob, &mainInertiaKnob, &mainSmoothKnob })
        styleRotary (*knob, *knobLookAndFeel);

    timbreWheel = std::make_unique<juce::SnapSlider> (p);
    styleRotary (*timbreWheel, *wheelLookAndFeel);
    timbreWheel->setName ("TimbreWheel");
    for (auto* knob : { &timbreGravityKnob, &timbreInertiaKnob, &timbreSmoothKnob, &mixerKnob })
        styleRotary (*knob, *knobLookAndFeel);

    mainRing = std::make_unique<juce::SnapSlider> (p);
    styleRotary (*mainRing, *ringLookAndFeel);
    timbreRing = std::make_unique<juce::SnapSlider> (p);
    styleRotary (*timbreRing, *ringLookAndFeel);

    midiOptionsButton.setLookAndFeel (midiLookAndFeel.get());

    fillRangeBox (mainRangeBox);
    fillRangeBox (timbreRangeBox);

    // These are copies taken after styleRotary, so each dial turns through the same angles as its
    // wheel. Later changes to a wheel's rotary parameters do not reach its dial.
    mainFollow.rotary = mainWheel->getRotaryParameters();
    timbreFollow.rotary = timbreWheel->getRotaryParameters();

    levelLed = std::make_unique<LEDlight> (p, &p.getInputLevel());
    midiLed = std::make_unique<LEDlight> (p, &p.getMidiActivity());

    // The label ignores the mouse, so while it shows above a knob it does not block drags on that
    // knob.
    valueLabel.setSize (32, 16);
    valueLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xc0101030));
    valueLabel.setInterceptsMouseClicks (false, false);

    for (auto* b : { &mainSnapButton, &midiOptionsButton, &sizeToggleButton, &timbreSnapButton })
        b->setClickingTogglesState (true);

    for (auto* b : { &sizeToggleButton, &mainSnapButton, &timbreSnapButton })
        b->setLookAndFeel (buttonLookAndFeel.get());
    mainRangeBox.setLookAndFeel (buttonLookAndFeel.get());
    timbreRangeBox.setLookAndFeel (buttonLookAndFeel.get());

    // Listening before the attachments exist lets each attachment's first
    // synchronous update run the same handlers a user's change would.
    mainWheel->addListener (this);
    mainGravityKnob.addListener (this);
    mainInertiaKnob.addListener (this);
    mainSmoothKnob.addListener (this);
    mainRangeBox.addListener (this);
    mainSnapButton.addListener (this);
    timbreWheel->addListener (this);
    timbreGravityKnob.addListener (this);
    timbreInertiaKnob.addListener (this);
    timbreSmoothKnob.addListener (this);
    timbreRangeBox.addListener (this);
    timbreSnapButton.addListener (this);
    midiOptionsButton.addListener (this);
    sizeToggleButton.addListener (this);
    mixerKnob.addListener (this);

    // Both colours have zero alpha, so these buttons draw nothing of their own behind the
    // background image.
    buttonLookAndFeel->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    buttonLookAndFeel->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));

    using APVTS = juce::AudioProcessorValueTreeState;
    auto& apvts = p.getParameterTree();
    namespace ID = ParameterIDs;
    // Each attachment sets its slider to the parameter's current value when it is created, and
    // then carries changes in both directions.
    const std::pair<const char*, juce::Slider*> sliders[] {
        { ID::mainWheelPar, mainWheel.get() },     { ID::mainGravityPar, &mainGravityKnob },
        { ID::mainInertiaPar, &mainInertiaKnob },  { ID::mainSmoothPar, &mainSmoothKnob },
        { ID::timbWheelPar, timbreWheel.get() },   { ID::timbGravityPar, &timbreGravityKnob },
        { ID::timbInertiaPar, &timbreInertiaKnob }, { ID::timbSmoothPar, &timbreSmoothKnob },
        { ID::mixerPar, &mixerKnob } };
    for (auto& [id, slider] : sliders)
        sliderAttachments.add (new APVTS::SliderAttachment (apvts, id, *slider));

    const std::pair<const char*, juce::Button*> buttons[] {
        { ID::mainSnap, &mainSnapButton }, { ID::timbSnap, &timbreSnapButton },
        { ID::toggleSize, &sizeToggleButton }, { ID::midiOptions, &midiOptionsButton } };
    for (auto& [id, button] : buttons)
        buttonAttachments.add (new APVTS::ButtonAttachment (apvts, id, *button));

    // The combo box attachment selects by choice index, which matches the IDs from fillRangeBox
    // starting at 1.
    comboBoxAttachments.add (new APVTS::ComboBoxAttachment (apvts, ID::mainRange, mainRangeBox));
    comboBoxAttachments.add (new APVTS::ComboBoxAttachment (apvts, ID::timbRange, timbreRangeBox));

    // The attachments reported only what differed from the controls' starting
    // state, and the snap buttons reported before the ranges were known.
    buttonClicked (&mainSnapButton);
    buttonClicked (&midiOptionsButton);
    buttonClicked (&timbreSnapButton);

    for (auto* c : std::initializer_list<juce::Component*> {
             &mainFollow, &timbreFollow, mainRing.get(), timbreRing.get(), mainWheel.get(),
             &mainGravityKnob, &mainInertiaKnob, &mainSmoothKnob, &mixerKnob, &mainRangeBox,
             &mainSnapButton, &midiOptionsButton, &sizeToggleButton, &keyboard, timbreWheel.get(),
             &timbreGravityKnob, &timbreInertiaKnob, &timbreSmoothKnob, &timbreRangeBox,
             &timbreSnapButton, levelLed.get(), midiLed.get() })
        addAndMakeVisible (c);

    // Raising the flag here makes the first timer tick, about 60 ms later, call updateSize and set
    // the real size.
    audioProcessor.setSizeChanged();
    startTimer (timerMillis);

    namespace L = PanelLayout;
    const std::pair<juce::Component*, PanelControlBounds> placed[] {
        { &mainSnapButton, L::mainSnapButton },       { &midiOptionsButton, L::midiOptionsButton },
        { mainWheel.get(), L::mainWheel },            { mainRing.get(), L::mainRing },
        { &mainGravityKnob, L::mainGravityKnob },     { &mainInertiaKnob, L::mainInertiaKnob },
        { &mainRangeBox, L::mainRangeBox },           { levelLed.get(), L::levelLed },
        { midiLed.get(), L::midiLed },                { &mainSmoothKnob, L::mainSmoothKnob },
        { &mixerKnob, L::mixerKnob },                 { &mainFollow, L::mainFollow },
        { &keyboard, L::keyboard },                   { timbreWheel.get(), L::timbreWheel },
        { timbreRing.get(), L::timbreRing },          { &timbreSnapButton, L::timbreSnapButton },
        { &timbreGravityKnob, L::timbreGravityKnob }, { &timbreInertiaKnob, L::timbreInertiaKnob },
        { &timbreSmoothKnob, L::timbreSmoothKnob },   { &timbreRangeBox, L::timbreRangeBox },
        { &timbreFollow, L::timbreFollow },           { &sizeToggleButton, L::sizeToggleButton } };
    // Only the count is checked: a layout entry paired with the wrong control still compiles.
    static_assert (std::size (placed) == L::all.size());
    for (const auto& [control, b] : placed)
        control->setBounds (b.x, b.y, b.width, b.height);

    // Added last, the label is the frontmost child, so it draws above the knob it labels.
    addAndMakeVisible (valueLabel);
}

EditorMain::~EditorMain()
{
    // The attachments go first, while every control they listen to still
    // exists: sizeToggleButton is declared after them and would otherwise be
    // destroyed before its attachment removes itself from it.
    buttonAttachments.clear();
    comboBoxAttachments.clear();
    sliderAttachments.clear();

    // The look-and-feels are members declared after the controls, so they go
    // first: no child may still point at one then.
    for (int i = 0; i < getNumChildComponents(); ++i)
        getChildComponent (i)->setLookAndFeel (nullptr);
}

void EditorMain::loadImages()
{
    background = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);
}

// Equal to the panel's width over its height as updateSize sets them, W/d over H. For example, a
// 1000 by 500 image with divisor 2 gives 1000 / (500 × 2) = 1.0.
float EditorMain::computeAspectRatio (float sizeDivisor) const noexcept
{
    return (float) background.getWidth() / ((float) background.getHeight() * sizeDivisor);
}

// The image is drawn at 1:1 from the top-left corner and is never scaled here; any scaling of the
// panel is left to the window.
void EditorMain::paint (juce::Graphics& g)
{
    const int w = background.getWidth();
    const int h = background.getHeight();
    g.drawImage (background, 0, 0, w, h, 0, 0, w, h, false);
}

// The ring always takes the range as its step. The wheel takes the same step only while the snap
// button is on, and 0.0 otherwise.
void EditorMain::setRangeSnap (double range, juce::SnapSlider& ring, juce::SnapSlider& wheel,
                               const juce::Button& snapButton)
{
    ring.snapTo = range;
    wheel.snapTo = snapButton.getToggleState() ? range : 0.0;
}

// The size button matches none of the branches and falls through.
void EditorMain::buttonClicked (juce::Button* b)
{
    if (b == &mainSnapButton)
    {
        mainSnapButton.setButtonText (mainSnapButton.getToggleState() ? "On" : "Off");
        setRangeSnap (mainRangeSemitones, *mainRing, *mainWheel, mainSnapButton);
    }
    else if (b == &timbreSnapButton)
    {
        timbreSnapButton.setButtonText (timbreSnapButton.getToggleState() ? "On" : "Off");
        setRangeSnap (timbreRangeSemitones, *timbreRing, *timbreWheel, timbreSnapButton);
    }
    else if (b == &midiOptionsButton)
    {
        midiOptionsButton.setButtonText (midiOptionsButton.getToggleState() ? "Single" : "Multi");
    }
    // The size button acts through its parameter: the processor's listener
    // sets the size divisor and the timer re-sizes the window.
}

void EditorMain::sliderValueChanged (juce::Slider* s)
{
    // Every control reaches the processor through its attachment; the knobs
    // only show their value here.
    if (s == mainWheel.get() || s == timbreWheel.get())
        return;

    // The read-out is shown to two decimals, so a value of 0.5 shows as "0.50". Its left edge sits
    // at the knob's centre, 12 pixels above the knob.
    const double v = s->getValue();
    valueLabel.setFont (mainFollow.font);
    valueLabel.setText (juce::String (v, 2, false), juce::dontSendNotification);
    valueLabel.setTopLeftPosition (s->getX() + s->getWidth() / 2, s->getY() - 12);
    valueLabel.setVisible (true);
    // Each change restarts the full countdown, so the label hides 25 ticks (1.5 s) after the last
    // change, not the first.
    valueLabelCountdown = valueLabelTicks;
}

void EditorMain::comboBoxChanged (juce::ComboBox* c)
{
    if (c == &mainRangeBox)
    {
        mainRangeSemitones = rangeForIndex (mainRangeBox.getSelectedItemIndex());
        setRangeSnap (mainRangeSemitones, *mainRing, *mainWheel, mainSnapButton);
        // The ring is repainted so its markings follow the new step at once, without waiting for a
        // value change.
        mainRing->repaint();
    }

    if (c == &timbreRangeBox)
    {
        timbreRangeSemitones = rangeForIndex (timbreRangeBox.getSelectedItemIndex());
        setRangeSnap (timbreRangeSemitones, *timbreRing, *timbreWheel, timbreSnapButton);
        timbreRing->repaint();
    }
}

void EditorMain::timerCallback()
{
    // Pitch-bend snapping on the audio thread follows Shift as the wheels do;
    // the framework's own modifier state must not be read there.
    audioProcessor.setShiftHeld (juce::ModifierKeys::currentModifiers.isShiftDown());

    // takeSizeChanged also clears the flag, so one change leads to exactly one updateSize.
    if (audioProcessor.takeSizeChanged())
        updateSize();

    // The decrement runs only while a countdown is pending, so the label is hidden once, on the
    // tick that reaches zero. The counter then stays at 0 until the next knob change.
    if (valueLabelCountdown != 0 && --valueLabelCountdown == 0)
        valueLabel.setVisible (false);

    if (audioProcessor.takeKeyboardChanged())
        keyboard.repaint();
}

void EditorMain::updateSize()
{
    const float d = audioProcessor.getSizeDivisor();
    aspectRatio = computeAspectRatio (d);

    // The height is always the image height and the width is divided by d. With d = 2, only the
    // left half of the image shows, which holds the main wheel and the common controls.
    if (isVisible())
        setSize ((int) ((float) background.getWidth() / d), background.getHeight());

    // aspectRatio is already updated before the callback runs, so the window reads the new ratio.
    if (onSizeDivisorChanged != nullptr)
        onSizeDivisorChanged();
}
