/*
 * Draws the panel's moving and pressable parts over its background image: the puck on each wheel's
 * orbit, the bar on each knob, the ticks and semitone numbers of the scale rings, and the buttons,
 * range boxes and popup menus. Helpers in the unnamed namespace hold the button, menu and
 * combo-box drawing, so MarrowtideLookAndFeel and MidiOptionsLookAndFeel forward to the same code
 * and differ only in getTextButtonFont. The wheel and knob painters draw at rotaryStartAngle plus
 * sliderPos times the span; the ring painter ignores sliderPos and builds its whole scale from the
 * ring's snapTo.
 */
#include "MarrowtideLookAndFeel.h"
#include "BinaryData.h"

namespace
{
    // Adding halfPi and subtracting the cosine and sine, as the painters below do, puts angle 0
    // straight above the centre and turns positive angles clockwise on screen: at a = 0 the point
    // is (c.x, c.y - r), at a = pi / 2 it is (c.x + r, c.y).
    constexpr float halfPi = juce::MathConstants<float>::halfPi;

    // The button, combo-box and menu drawing that MarrowtideLookAndFeel and
    // MidiOptionsLookAndFeel share; the two classes differ only in the button font.

    void drawPressedOnlyBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                    bool highlighted, bool down)
    {
        const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);

        // Keyboard focus on the button or a child multiplies the saturation by 1.3, otherwise by
        // 0.9; a disabled button is drawn at half alpha.
        auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                    .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

        if (highlighted || down)
            base = base.contrasting (0.1f);

        g.setColour (base);

        // Up, the button is only its text over the panel's background image.
        if (down)
            g.fillRoundedRectangle (bounds, 6.0f);
    }

    void drawCentredMenuItem (juce::LookAndFeel& lf, juce::Graphics& g, const juce::Rectangle<int>& area,
                              bool isActive, bool isHighlighted, bool isTicked,
                              const juce::String& text, const juce::Colour* textColour)
    {
        // A colour carried by the item itself wins over the menu text colour from the
        // look-and-feel's table.
        const auto textCol = textColour != nullptr ? *textColour
                                                   : lf.findColour (juce::PopupMenu::textColourId);
        // The one-pixel inset leaves a gap between the highlight fills of neighbouring items.
        auto r = area.reduced (1);

        // An inactive item never shows the highlight; under the mouse it keeps its text colour at
        // half alpha.
        if (isHighlighted && isActive)
        {
            g.setColour (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (r);
            g.setColour (lf.findColour (juce::PopupMenu::highlightedTextColourId));
        }
        else
        {
            g.setColour (textCol.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
        }

        // The popup menu font supplies the typeface; the next call sets its height to two thirds
        // of the inset row, so a 26-pixel item gives a 24-pixel row and a 16-pixel font.
        g.setFont (lf.getPopupMenuFont());
        const auto h = (float) r.getHeight() * 2.0f / 3.0f;
        g.setFont (h);

        // The tick column is cut off on every item, ticked or not, so all texts centre in the same
        // remaining width; it is as wide as the font height, at most the whole row.
        auto tickArea = r.removeFromLeft (juce::jmin (juce::roundToInt (h), r.getWidth())).toFloat();

        if (isTicked)
        {
            const auto tick = lf.getTickShape (1.0f);
            // The tick fits a box narrowed by a quarter of the column on each side, keeping its
            // proportions: a 16-pixel column gives an 8-pixel-wide box.
            const auto tickBox = tickArea.reduced (tickArea.getWidth() / 4.0f, 0.0f);
            g.fillPath (tick, tick.getTransformToScaleToFit (tickBox, true, juce::Justification::centred));
        }

        // One line only; drawFittedText squeezes or cuts a longer text to fit.
        g.drawFittedText (text, r, juce::Justification::centred, 1);
    }

    juce::Font comboBoxFont (juce::ComboBox& box)
    {
        // The font is 0.8 of the box's height, never under 16: a 50-pixel box gets 40, a 15-pixel
        // box 16.
        return juce::Font (juce::jmax (16.0f, (float) box.getHeight() * 0.8f));
    }

    // The range box's number fills the whole box, centred by the label itself.
    void fillBoxWithText (juce::ComboBox& box, juce::Label& label)
    {
        // The label covers the whole box, so no space is kept for an arrow.
        label.setBounds (0, 0, box.getWidth(), box.getHeight());
        label.setFont (comboBoxFont (box));
    }
}

//==============================================================================
MainRotaryDraw::MainRotaryDraw()
    : puckImg (juce::ImageCache::getFromMemory (BinaryData::Puck_png, BinaryData::Puck_pngSize))
{
}

void MainRotaryDraw::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider&)
{
    const auto m = (float) juce::jmin (width, height);
    // Truncated halves: an odd size puts the centre half a pixel toward the origin.
    const juce::Point<float> c ((float) (x + width / 2), (float) (y + height / 2));
    const auto a = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The puck's centre lies on a circle of 0.416 of the smaller side: for a 330 x 330 wheel r is
    // about 137.3, so at a = 0 the centre is 137.3 pixels above the middle.
    const auto r = 0.416f * m;
    const juce::Point<float> p (c.x - r * std::cos (a + halfPi), c.y - r * std::sin (a + halfPi));

    const auto pw = (float) puckImg.getWidth();
    const auto ph = (float) puckImg.getHeight();

    // The orbit follows the smaller side, the puck's size the width alone.
    const auto t = juce::AffineTransform::rotation (a, pw / 2.0f, ph / 2.0f)
                       .translated (-pw / 2.0f, -ph / 2.0f)
                       .scaled ((float) width / 356.0f)
                       .translated (p);

    // The transform turns the image by a about its own centre, moves that centre to the origin,
    // scales by width / 356 (about 0.927 for a 330-pixel wheel) and moves it onto p, so the
    // image's centre lands on the orbit at any scale. The false flag draws the image's own colours
    // instead of filling its alpha with the current colour.
    g.drawImageTransformed (puckImg, t, false);
}

//==============================================================================
void RotaryTick::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                   float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                   juce::Slider&)
{
    const auto m = (float) juce::jmin (width, height);

    juce::Path bar;
    // The bar is 0.05 of the smaller side wide and reaches from 0.2 to 0.45 of it above the centre
    // before it turns: on a 77-pixel knob, 3.85 pixels wide and from 15.4 to 34.65 pixels out.
    bar.addRectangle (-0.025f * m, -0.2f * m, 0.05f * m, -0.25f * m);

    g.setColour (findColour (juce::Slider::thumbColourId));

    const auto a = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::Point<float> c ((float) (x + width) * 0.5f, (float) (y + height) * 0.5f);

    g.fillPath (bar, juce::AffineTransform::rotation (a).translated (c));
}

//==============================================================================
RotaryDisplayTick::RotaryDisplayTick() = default;
RotaryDisplayTick::~RotaryDisplayTick() = default;

void RotaryDisplayTick::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    // Only the rings carry a range. Without one there is no scale to draw, and
    // a step of zero or less would never reach the end angle.
    auto* ring = dynamic_cast<juce::SnapSlider*> (&slider);

    // Written as ! (snapTo > 0.0) so that a NaN range is turned away too.
    if (ring == nullptr || ! (ring->snapTo > 0.0))
        return;

    const auto m = (float) juce::jmin (width, height);
    const juce::Point<float> c ((float) (x + width) / 2.0f, (float) (y + height) / 2.0f);
    const auto R = (float) ring->snapTo;

    // Negative heights make the rectangles reach outwards from those radii.
    juce::Path shortTick, longTick;
    // Short ticks run from 0.42 to 0.465 of the smaller side out, long ones from 0.395 to 0.46, so
    // long ticks start further in; on a 430-pixel ring they are about 19.4 and 28 pixels long.
    shortTick.addRectangle (-0.0025f * m, -0.42f * m, 0.005f * m, -0.045f * m);
    longTick.addRectangle (-0.0025f * m, -0.395f * m, 0.005f * m, -0.065f * m);

    // delta is a fifth of a semitone's angle: a range of 24 over a span of 1.6 pi gives 1.6 pi /
    // 120, so 121 ticks, 25 of them long.
    const auto delta = (rotaryEndAngle - rotaryStartAngle) / (5.0f * R);
    // The angles are reached by repeated float addition: the tolerance keeps
    // the tick and number at the end angle, and the next step lies far beyond it.
    const auto limit = rotaryEndAngle + 0.001f;

    {
        auto a = rotaryStartAngle;
        // k counts the short ticks left before the next long one: 0 draws a long tick and resets
        // the count to 4, so the first tick and every fifth after it are long.
        int k = 0;

        while (a <= limit)
        {
            g.setColour (findColour (juce::Slider::thumbColourId));
            const auto t = juce::AffineTransform::rotation (a).translated (c);

            if (k == 0)
            {
                g.fillPath (longTick, t);
                k = 4;
            }
            else
            {
                g.fillPath (shortTick, t);
                --k;
            }

            a += delta;
        }
    }

    smallFont.setHorizontalScale (1.0f);
    // Only the current font's height changes, to 0.0425 of the smaller side: about 18.3 pixels on
    // a 430-pixel ring.
    g.setFont (0.0425f * m);

    {
        auto a = rotaryStartAngle;
        // Numbers run from -R/2 to +R/2 in steps of one, one per long tick: a range of 24 gives
        // -12 to +12, and an odd range gives halves such as -2.5.
        auto v = -R / 2.0f;
        // Above 24 semitones only every second number fits: 1 starts the 2, 3, 2, 3... cycle.
        int s = R > 24.0f ? 1 : 0;
        // Number centres lie 0.4416 of the smaller side from the middle, about 189.9 pixels on a
        // 430-pixel ring, and half a pixel lower.
        const auto radius = 0.4416f * m;
        const auto side = 0.6f * (float) width;

        while (a <= limit)
        {
            // From 1 the state runs 2, 3, 2, 3...; 2 draws and 3 skips, so a range of 48 shows
            // -24, -22 ... +24, starting and ending on a drawn number.
            if (s > 0)
                s = (s % 2 == 1) ? 2 : 3;

            if (s == 0 || s == 2)
            {
                g.setColour (findColour (juce::Slider::textBoxHighlightColourId));
                const juce::Point<float> p (c.x - radius * std::cos (a + halfPi),
                                            c.y - radius * std::sin (a + halfPi) + 0.5f);
                // The text is centred in a square of 0.6 of the width around its point, 258 pixels
                // on a 430-pixel ring.
                auto box = juce::Rectangle<float> (side, side).withCentre (p);
                juce::String text (v);

                // Only values of 1 and above get a plus sign and a shift of 0.01 of the smaller
                // side to the left; 0 and 0.5 are drawn bare.
                if (v >= 1.0f)
                {
                    text = "+" + text;
                    box = box.translated (-0.01f * m, 0.0f);
                }

                g.drawText (text, box, juce::Justification::centred, true);
            }

            v += 1.0f;
            // Each number advances five ticks' angle, one semitone, so the numbers sit on the long
            // ticks' angles.
            a += 5.0f * delta;
        }
    }
}

//==============================================================================
MarrowtideLookAndFeel::~MarrowtideLookAndFeel() = default;

void MarrowtideLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                  const juce::Colour& backgroundColour,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawPressedOnlyBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

juce::Font MarrowtideLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 0.8 of the button's height, never under 4: a 50-pixel button gets a 40-pixel font.
    return juce::Font (juce::jmax (4.0f, 0.8f * (float) buttonHeight));
}

void MarrowtideLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               bool, bool isActive, bool isHighlighted, bool isTicked, bool,
                                               const juce::String& text, const juce::String&,
                                               const juce::Drawable*, const juce::Colour* textColour)
{
    // The separator, submenu, shortcut and icon arguments are not passed on, so no item draws
    // them.
    drawCentredMenuItem (*this, g, area, isActive, isHighlighted, isTicked, text, textColour);
}

juce::Font MarrowtideLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return comboBoxFont (box);
}

void MarrowtideLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    fillBoxWithText (box, label);
}

//==============================================================================
MidiOptionsLookAndFeel::~MidiOptionsLookAndFeel() = default;

void MidiOptionsLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                   const juce::Colour& backgroundColour,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawPressedOnlyBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

juce::Font MidiOptionsLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the MarrowtideLookAndFeel factor: a 48-pixel button gets a 19.2-pixel font.
    return juce::Font (juce::jmax (4.0f, 0.4f * (float) buttonHeight));
}

void MidiOptionsLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                bool, bool isActive, bool isHighlighted, bool isTicked, bool,
                                                const juce::String& text, const juce::String&,
                                                const juce::Drawable*, const juce::Colour* textColour)
{
    drawCentredMenuItem (*this, g, area, isActive, isHighlighted, isTicked, text, textColour);
}

juce::Font MidiOptionsLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return comboBoxFont (box);
}

void MidiOptionsLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    fillBoxWithText (box, label);
}
