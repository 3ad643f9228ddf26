/*
 * Paints a two-half control panel into a 1024 by 578 image, and builds two annotated copies of it.
 * drawPanel paints the left half, adds grain to it, then does the same for the right half. Each
 * half is a plate with a wheel assembly, recessed windows, knob wells, sockets, a key strip or
 * maker's plate, and corner screws. Most parts are placed at control bounds that boundsOf looks up
 * by name in panelControls, so the picture follows the layout table. drawPanelCheck outlines every
 * control and lights some keys. drawPanelPreview composites dial, puck and LED images and sample
 * values over the finished panel.
 */
#include "PanelArtwork.h"

#include "ArtworkKit.h"
#include "KeyShapes.h"
#include "PanelLayout.h"

namespace artwork
{
namespace
{
    // halfWidth is exactly half of panelWidth. Each half's plate spans it, and the screws at 9 and
    // 503 sit 9 px in from that half's edges (512 - 9 = 503). Every shadow below is bounded by the
    // whole panel rectangle.
    constexpr int panelWidth = 1024, panelHeight = 578, halfWidth = 512;
    const auto pi = juce::MathConstants<float>::pi;

    // The wheels' travel: 144 degrees either side of straight up.
    const float travel = 0.8f * pi;

    // Linear search by name, where the first match wins. An unknown name hits jassertfalse in
    // debug builds; in release it returns an empty rectangle at the origin, so the part is drawn
    // at 0,0 with no size instead of failing.
    juce::Rectangle<float> boundsOf (const char* name)
    {
        for (auto& control : panelControls())
            if (juce::String (control.name) == name)
                return control.bounds.toFloat();
        jassertfalse;
        return {};
    }

    // A circle of the given radius, as an ellipse in a square of side 2 * radius centred on
    // centre.
    juce::Path disc (juce::Point<float> centre, float radius)
    {
        juce::Path p;
        p.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        return p;
    }

    // Both circles are added the same way. With non-zero winding the inner one would be filled as
    // well; even-odd winding turns it into a hole, leaving a ring between inner and outer.
    juce::Path annulus (juce::Point<float> centre, float outer, float inner)
    {
        auto p = disc (centre, outer);
        p.addEllipse (juce::Rectangle<float> (inner * 2.0f, inner * 2.0f).withCentre (centre));
        p.setUsingNonZeroWinding (false);
        return p;
    }

    // The gradient spans the path's own bounds: top colour at its top edge, bottom colour at its
    // bottom. A shape therefore shades the same wherever it sits on the panel.
    void fillVertical (juce::Graphics& g, const juce::Path& p, juce::Colour top, juce::Colour bottom)
    {
        const auto b = p.getBounds();
        g.setGradientFill (juce::ColourGradient::vertical (top, b.getY(), bottom, b.getBottom()));
        g.fillPath (p);
    }

    // Darkens the inside of p near its upper edge, as light falls into a recess.
    void innerShadow (juce::Graphics& g, const juce::Path& p, float depth, float opacity)
    {
        // Builds a frame: a rectangle 6 * depth larger than p, with p cut out by even-odd winding.
        // The shadow is cast by everything outside p. With depth 3 the frame reaches 18 px past p,
        // and the shadow gets offset (0, 3) and radius 3.6.
        juce::Path outside;
        outside.addRectangle (p.getBounds().expanded (depth * 6.0f));
        outside.addPath (p);
        outside.setUsingNonZeroWinding (false);

        // The clip keeps only the part of the frame's shadow that falls inside p. The saved state
        // drops that clip when the function returns, so later drawing is not confined to p.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (p);
        drawSoftShadow (g, outside, { 0.0f, depth }, depth * 1.2f, opacity, { 0, 0, panelWidth, panelHeight });
    }

    // A thin lit edge below and a dark edge above: the rim of a recess.
    void recessRim (juce::Graphics& g, const juce::Path& p)
    {
        // The gradient runs over p's bounds, dark at the top and faintly lit at the bottom. The 1
        // px stroke therefore reads as a shaded upper lip and a lit lower lip.
        const auto b = p.getBounds();
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.7f), b.getY(),
                                                           juce::Colours::white.withAlpha (0.16f), b.getBottom()));
        g.strokePath (p, juce::PathStrokeType (1.0f));
    }

    // Drop shadow, then a 4 px head lit from above, then a 3.1 px face shaded the other way to
    // give a chamfer. The slot is built around the origin, so the rotation spins it in place
    // before translated moves it onto c.
    void screw (juce::Graphics& g, juce::Point<float> c, float angle)
    {
        drawSoftShadow (g, disc (c, 4.0f), { 0.0f, 1.0f }, 1.2f, 0.6f, { 0, 0, panelWidth, panelHeight });
        fillVertical (g, disc (c, 4.0f), juce::Colour (0xff8a95a1), juce::Colour (0xff3b434c));
        fillVertical (g, disc (c, 3.1f), juce::Colour (0xff4a535d), juce::Colour (0xff79848f));
        juce::Path slot;
        slot.addRectangle (-2.6f, -0.55f, 5.2f, 1.1f);
        g.setColour (juce::Colour (0xff1a1e23));
        g.fillPath (slot, juce::AffineTransform::rotation (angle).translated (c));
    }

    // The whole area is first filled near-black so that the corners outside the rounded plate
    // (inset 1.5, radius 9) stay dark.
    void drawPlate (juce::Graphics& g, juce::Rectangle<float> area)
    {
        juce::Path plate;
        plate.addRoundedRectangle (area.reduced (1.5f), 9.0f);
        g.setColour (juce::Colour (0xff0a0c0f));
        g.fillRect (area);
        g.setGradientFill (juce::ColourGradient::vertical (colours::panelTop, area.getY(), colours::panelBottom, area.getBottom()));
        g.fillPath (plate);

        // A soft pool of light behind the wheel keeps the plate from looking flat.
        juce::ColourGradient glow (juce::Colours::white.withAlpha (0.045f), area.getX() + 257.0f, 200.0f,
                                   juce::Colours::white.withAlpha (0.0f), area.getX() + 257.0f, 560.0f, true);
        // The glow is radial, centred at (x + 257, 200). The second point sets its radius, here
        // 360 px. Filling through plate keeps the glow inside the rounded outline.
        g.setGradientFill (glow);
        g.fillPath (plate);

        // Light at the top and dark at the bottom, the reverse of recessRim, so the plate's edge
        // reads as raised.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.22f), area.getY(),
                                                           juce::Colours::black.withAlpha (0.6f), area.getBottom()));
        g.strokePath (plate, juce::PathStrokeType (1.2f));
    }

    void drawRangeWindow (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption)
    {
        // Layers, in order: outer shadow, dark fill, inner shadow, rim, sheen, caption. Each layer
        // paints over the one before it.
        juce::Path window;
        window.addRoundedRectangle (area, 6.0f);
        drawSoftShadow (g, window, { 0.0f, 1.0f }, 1.5f, 0.5f, { 0, 0, panelWidth, panelHeight });
        fillVertical (g, window, juce::Colour (0xff07090c), juce::Colour (0xff11161c));
        innerShadow (g, window, 3.0f, 0.9f);
        recessRim (g, window);

        // A faint glass sheen over the upper half of the window.
        juce::Path sheen;
        // Example: for a window 40 px tall the sheen is 16.8 px high, starting 3 px down. The
        // gradient reaches zero alpha at y + 18, so the sheen fades out before its own lower edge.
        sheen.addRoundedRectangle (area.reduced (3.0f).withHeight (area.getHeight() * 0.42f), 4.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.06f), area.getY(),
                                                           juce::Colours::white.withAlpha (0.0f), area.getY() + area.getHeight() * 0.45f));
        g.fillPath (sheen);

        // The caption sits 18 px above the window and spreads 10 px past it on each side, so
        // longer words still centre over narrow windows.
        drawLabel (g, caption, { area.getX() - 10.0f, area.getY() - 18.0f, area.getWidth() + 20.0f, 15.0f }, 12.5f, colours::labelDim, 0.18f);
    }

    void drawKnobWell (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& caption, bool captionBelow)
    {
        // Sizes follow the smaller side of bounds. Example: in 60 by 60 bounds the body radius is
        // 28.2. Ticks start at 31.7 and end at 36.2 (major) or 34.2 (minor).
        const auto c = bounds.getCentre();
        const auto m = juce::jmin (bounds.getWidth(), bounds.getHeight());
        const auto bodyRadius = 0.47f * m;

        // Scale: eleven marks over the knob's travel, the ends and the centre longer.
        for (int i = 0; i <= 10; ++i)
        {
            // Steps of travel / 5 from -travel to +travel: i = 0 gives -0.8π, i = 5 gives 0 (the
            // centre), i = 10 gives +0.8π. Those three get the longer, brighter major marks.
            const auto a = -travel + (float) i * travel / 5.0f;
            const bool major = i == 0 || i == 5 || i == 10;
            g.setColour (major ? colours::label.withAlpha (0.85f) : colours::labelDim.withAlpha (0.8f));
            g.drawLine ({ polar (c, bodyRadius + 3.5f, a), polar (c, bodyRadius + (major ? 8.0f : 6.0f), a) }, major ? 1.6f : 1.1f);
        }

        // The well is 1.5 px wider than the body, so a dark ring shows around the knob.
        const auto well = disc (c, bodyRadius + 1.5f);
        fillVertical (g, well, juce::Colour (0xff05070a), juce::Colour (0xff2b323b));

        const auto body = disc (c, bodyRadius);
        drawSoftShadow (g, body, { 0.0f, 2.5f }, 3.0f, 0.85f, { 0, 0, panelWidth, panelHeight });
        fillVertical (g, body, juce::Colour (0xff59636e), juce::Colour (0xff1c2126));

        // The skirt's chamfer, then the flat top with a spun-metal sheen.
        const auto top = disc (c, bodyRadius * 0.9f);
        fillVertical (g, top, juce::Colour (0xff2a3038), juce::Colour (0xff39414b));
        // Only even i get visible alpha, so 9 of the 18 radii show. The radius reaches at most
        // 18/19 of the top's radius, so no ring lands on the top's outline.
        for (int i = 0; i < 18; ++i)
        {
            const auto r = bodyRadius * 0.9f * (float) (i + 1) / 19.0f;
            g.setColour (juce::Colours::white.withAlpha (i % 2 == 0 ? 0.018f : 0.0f));
            g.strokePath (disc (c, r), juce::PathStrokeType (1.0f));
        }
        // A linear sheen from upper left to lower right, clear past the centre. It is laid over
        // the turning rings.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.10f), c.x - bodyRadius * 0.5f, c.y - bodyRadius * 0.6f,
                                    juce::Colours::white.withAlpha (0.0f), c.x + bodyRadius * 0.3f, c.y + bodyRadius * 0.4f, false);
        g.setGradientFill (sheen);
        g.fillPath (top);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (top, juce::PathStrokeType (0.8f));

        // A small sunken hub where the pointer starts.
        const auto hub = disc (c, 0.15f * m);
        fillVertical (g, hub, juce::Colour (0xff14181d), juce::Colour (0xff333a43));
        recessRim (g, hub);

        const auto labelArea = captionBelow ? juce::Rectangle<float> (c.x - 50.0f, bounds.getBottom() + 3.0f, 100.0f, 16.0f)
                                            : juce::Rectangle<float> (c.x - 50.0f, bounds.getY() - 21.0f, 100.0f, 16.0f);
        drawLabel (g, caption, labelArea, 14.0f, colours::label, 0.06f);
    }

    // Concentric layers painted from the outside in. Each covers the middle of the one before:
    // bezel 215/212, scale band 209–167, lip 167–163, deck 163, channel 112.5–162.5, well 114.5.
    // Only the centre comes from the layout; every radius is a fixed pixel size.
    void drawWheelAssembly (juce::Graphics& g, juce::Point<float> c, const juce::String& title)
    {
        const juce::Rectangle<int> canvas { 0, 0, panelWidth, panelHeight };

        // Bezel: a ring lit from above with a chamfer that faces the other way.
        drawSoftShadow (g, disc (c, 214.0f), { 0.0f, 4.0f }, 6.0f, 0.8f, canvas);
        // The second disc is 3 px smaller and shades the opposite way. What shows of the first is
        // a ring lit from above, around a face that looks turned away.
        fillVertical (g, disc (c, 215.0f), juce::Colour (0xff69747f), juce::Colour (0xff171a1e));
        fillVertical (g, disc (c, 212.0f), juce::Colour (0xff242a31), juce::Colour (0xff4d5762));

        // Zero mark on the bezel, over the scale's centre.
        juce::Path zero;
        // The triangle's tip is at radius 209.5 at angle 0. Its base at 214.5 spans ±0.022 rad,
        // about 9.4 px across.
        zero.addTriangle (polar (c, 209.5f, 0.0f), polar (c, 214.5f, -0.022f), polar (c, 214.5f, 0.022f));
        g.setColour (colours::accent);
        g.fillPath (zero);

        // Scale band: a mid-tone so that both dark ticks and light numbers read on it.
        const auto band = annulus (c, 209.0f, 167.0f);
        fillVertical (g, band, colours::scaleBandTop, colours::scaleBandBottom);
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (band);
            // A fixed seed, different for each layer, makes every run produce the same rings. Each
            // 1 px radius from 167.5 to 208.5 gets white or black at up to 5% alpha, clipped to
            // the band.
            juce::Random random (0x7a11);
            for (float r = 167.5f; r < 209.0f; r += 1.0f)
            {
                g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (random.nextFloat() * 0.05f));
                g.strokePath (disc (c, r), juce::PathStrokeType (1.0f));
            }
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.16f), c.x - 150.0f, c.y - 190.0f,
                                        juce::Colours::white.withAlpha (0.0f), c.x + 40.0f, c.y + 60.0f, false);
            g.setGradientFill (sheen);
            g.fillPath (band);
        }
        // Three strokes: a dark outer edge, a highlight just inside it, and a faint line at the
        // band's inner edge.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.strokePath (disc (c, 209.0f), juce::PathStrokeType (1.2f));
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (disc (c, 207.8f), juce::PathStrokeType (0.8f));
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.strokePath (disc (c, 168.0f), juce::PathStrokeType (1.0f));

        // Lip between the band and the puck's track.
        fillVertical (g, annulus (c, 167.0f, 163.0f), juce::Colour (0xff1d2228), juce::Colour (0xff56616d));

        // Deck inside the lip: the plate the track is milled into.
        const auto deck = disc (c, 163.0f);
        // Rings on the deck start at 114, just inside the well's 114.5 radius, which later covers
        // everything within it.
        fillVertical (g, deck, juce::Colour (0xff3b444f), juce::Colour (0xff272e36));
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (deck);
            juce::Random random (0x7a12);
            for (float r = 114.0f; r < 163.0f; r += 1.0f)
            {
                g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (random.nextFloat() * 0.06f));
                g.strokePath (disc (c, r), juce::PathStrokeType (1.0f));
            }
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.10f), c.x - 120.0f, c.y - 150.0f,
                                        juce::Colours::white.withAlpha (0.0f), c.x + 30.0f, c.y + 40.0f, false);
            g.setGradientFill (sheen);
            g.fillPath (deck);
        }

        // The puck's track: a channel over the wheel's travel, closed at the bottom.
        juce::Path arc;
        // The arc overshoots each end of the travel by 0.02 rad, and its rounded caps extend it
        // further. What stays open is the bottom span of about 0.4π, where the title goes.
        arc.addCentredArc (c.x, c.y, 137.5f, 137.5f, 0.0f, -travel - 0.02f, travel + 0.02f, true);
        juce::Path channel;
        // Stroking the centre line into an outline makes the channel a filled shape. It can then
        // be gradient-filled, clipped to and shadowed like the other recesses. A 50 px stroke at
        // radius 137.5 spans 112.5 to 162.5.
        juce::PathStrokeType (50.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (channel, arc);
        fillVertical (g, channel, juce::Colour (0xff12161b), juce::Colour (0xff1e242b));
        {
            // Turning marks on the channel's floor.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (channel);
            juce::Random random (0x7a13);
            // The radii 112 to 162 cover the channel's whole width. The clip keeps them inside it.
            for (float r = 112.0f; r < 163.0f; r += 1.0f)
            {
                g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (random.nextFloat() * 0.07f));
                g.strokePath (disc (c, r), juce::PathStrokeType (1.0f));
            }
        }
        innerShadow (g, channel, 3.5f, 1.0f);
        recessRim (g, channel);

        // The channel's centre groove and marks at the ends and the centre of travel.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // A dark groove along the channel's centre line, with a faint copy 1 px lower as its lit
        // lower edge.
        g.strokePath (arc, juce::PathStrokeType (1.6f));
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        juce::Path arcBelow (arc);
        arcBelow.applyTransform (juce::AffineTransform::translation (0.0f, 1.0f));
        g.strokePath (arcBelow, juce::PathStrokeType (0.8f));

        // The dial's well.
        const auto well = disc (c, 114.5f);
        // This shadow is offset upward, unlike the others, so it darkens just above the well's
        // rim.
        drawSoftShadow (g, well, { 0.0f, -1.0f }, 2.0f, 0.4f, canvas);
        fillVertical (g, well, juce::Colour (0xff040506), juce::Colour (0xff1a1f25));
        recessRim (g, disc (c, 114.5f));

        // Title in the closed bottom of the track.
        drawLabel (g, title, { c.x - 60.0f, c.y + 128.0f, 120.0f, 20.0f }, 16.0f, colours::label, 0.3f);
        // The accent bar starts at c.y + 151, 3 px below the title box, which ends at c.y + 148.
        g.setColour (colours::accent.withAlpha (0.85f));
        g.fillRoundedRectangle (c.x - 14.0f, c.y + 151.0f, 28.0f, 2.2f, 1.1f);
    }

    void drawLedSocket (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& caption)
    {
        // The radii are fixed (8.5 bezel, 6 lens), whatever the size of bounds. The lens gradient
        // is radial, centred up and to the left. Its radius is the distance to (c + 6, c + 6),
        // about 11 px, so the lens darkens toward its lower right.
        const auto c = bounds.getCentre();
        const auto bezel = disc (c, 8.5f);
        fillVertical (g, bezel, juce::Colour (0xff07090b), juce::Colour (0xff5a6470));
        const auto lens = disc (c, 6.0f);
        juce::ColourGradient unlit (juce::Colour (0xff2c4a2e), c.x - 1.5f, c.y - 2.0f, juce::Colour (0xff0b150c), c.x + 6.0f, c.y + 6.0f, true);
        g.setGradientFill (unlit);
        g.fillPath (lens);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.fillEllipse (c.x - 3.0f, c.y - 3.5f, 3.0f, 2.0f);

        drawLabel (g, caption, { c.x - 30.0f, bounds.getBottom() + 4.0f, 60.0f, 13.0f }, 11.5f, colours::labelDim, 0.14f);
    }

    void drawKeyStrip (juce::Graphics& g, juce::Rectangle<float> strip)
    {
        juce::Path slot;
        // The slot is 3 px larger than the strip on every side, so a dark margin frames the keys.
        slot.addRoundedRectangle (strip.expanded (3.0f, 3.0f), 3.5f);
        fillVertical (g, slot, juce::Colour (0xff020304), juce::Colour (0xff0c0f13));
        recessRim (g, slot);

        auto& shapes = keyShapes();
        // The layout lists white keys before black ones. Each black key, with its shadow, is
        // therefore painted over the white keys it overlaps.
        for (auto& key : keyStripLayout (strip))
        {
            const auto outline = keyOutlineIn (shapes[(size_t) key.shapeIndex], key.area);
            const auto b = key.area;
            if (! key.isBlack)
            {
                // The gradient uses the key's rectangle, not the stretched outline, so every white
                // key shades the same way. The saved state is scoped to this branch, so each key's
                // clip ends with the branch.
                g.setGradientFill (juce::ColourGradient::vertical (colours::whiteKeyTop, b.getY(), colours::whiteKeyBottom, b.getBottom()));
                g.fillPath (outline);
                // The key's front lip.
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (outline);
                g.setColour (juce::Colour (0xff4d7ea8).withAlpha (0.8f));
                // Inside the key's outline: a 2.5 px coloured band along the bottom and a 1 px
                // highlight along the top.
                g.fillRect (b.withTop (b.getBottom() - 2.5f));
                g.setColour (juce::Colours::white.withAlpha (0.5f));
                g.fillRect (b.withHeight (1.0f));
            }
            else
            {
                // The shadow is offset right and down onto the white keys below. The clipped
                // strokes that follow are a 1 px left-edge highlight shortened 1 px at each end,
                // and a 2 px lip at the bottom inset 0.8 px on each side.
                drawSoftShadow (g, outline, { 0.6f, 1.2f }, 1.2f, 0.7f, { 0, 0, panelWidth, panelHeight });
                g.setGradientFill (juce::ColourGradient::vertical (colours::blackKeyTop, b.getY(), colours::blackKeyBottom, b.getBottom()));
                g.fillPath (outline);
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (outline);
                g.setColour (juce::Colours::white.withAlpha (0.18f));
                g.fillRect (b.withWidth (1.0f).reduced (0.0f, 1.0f));
                g.setColour (juce::Colour (0xff4f7db5).withAlpha (0.7f));
                g.fillRect (b.withTop (b.getBottom() - 2.0f).reduced (0.8f, 0.0f));
            }
        }
    }

    void drawSizeTab (juce::Graphics& g, juce::Rectangle<float> area)
    {
        juce::Path tab;
        tab.addRoundedRectangle (area.reduced (0.5f), 6.0f);
        // The tab's edge is lit at the top and dark at the bottom, like the plate, so it reads as
        // raised.
        drawSoftShadow (g, tab, { 0.0f, 2.0f }, 2.5f, 0.7f, { 0, 0, panelWidth, panelHeight });
        fillVertical (g, tab, juce::Colour (0xff414a55), juce::Colour (0xff242a31));
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.25f), area.getY(),
                                                           juce::Colours::black.withAlpha (0.5f), area.getBottom()));
        g.strokePath (tab, juce::PathStrokeType (1.0f));

        const auto cx = area.getCentreX();

        // Grip ridges at the top.
        for (int i = 0; i < 3; ++i)
        {
            // Three ridges at y + 9, 13 and 17. Each is a dark 1.4 px bar with a 0.8 px light bar
            // directly below it.
            const auto y = area.getY() + 9.0f + (float) i * 4.0f;
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillRoundedRectangle (cx - 9.0f, y, 18.0f, 1.4f, 0.7f);
            g.setColour (juce::Colours::white.withAlpha (0.14f));
            g.fillRoundedRectangle (cx - 9.0f, y + 1.4f, 18.0f, 0.8f, 0.4f);
        }

        // A two-way arrow: open or fold the timbre module.
        const auto ay = area.getY() + 35.0f;
        juce::Path arrow;
        arrow.startNewSubPath (cx - 11.0f, ay);
        arrow.lineTo (cx + 11.0f, ay);
        // Two heads on one shaft; each head's tip sticks 0.5 px past the shaft's end.
        arrow.startNewSubPath (cx + 5.5f, ay - 5.5f);
        arrow.lineTo (cx + 11.5f, ay);
        arrow.lineTo (cx + 5.5f, ay + 5.5f);
        arrow.startNewSubPath (cx - 5.5f, ay - 5.5f);
        arrow.lineTo (cx - 11.5f, ay);
        arrow.lineTo (cx - 5.5f, ay + 5.5f);
        const juce::PathStrokeType stroke (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The same arrow is drawn twice: first in black 1 px lower as its shadow, then in the
        // accent colour.
        g.strokePath (arrow, stroke, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (colours::accent);
        g.strokePath (arrow, stroke);

        // The module's name, along the tab.
        juce::Graphics::ScopedSaveState state (g);
        // Rotating -90° about (cx, y + 70) makes the text read bottom to top. The label box is
        // centred on that same point, so it turns in place.
        g.addTransform (juce::AffineTransform::rotation (-pi * 0.5f, cx, area.getY() + 70.0f));
        drawLabel (g, "TIMBRE", { cx - 30.0f, area.getY() + 70.0f - 7.0f, 60.0f, 14.0f }, 11.5f, colours::label, 0.2f);
    }

    void drawVerticalWordmark (juce::Graphics& g, juce::Point<float> centre)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The accent bars are drawn while the rotation is still in effect. Their ±76 to ±94
        // offsets along x therefore end up above and below the vertical text.
        g.addTransform (juce::AffineTransform::rotation (-pi * 0.5f, centre.x, centre.y));
        drawLabel (g, "MARROWTIDE", juce::Rectangle<float> (200.0f, 20.0f).withCentre (centre), 17.0f, colours::labelDim, 0.32f);
        g.setColour (colours::accent.withAlpha (0.85f));
        g.fillRoundedRectangle (centre.x + 76.0f, centre.y - 1.2f, 18.0f, 2.4f, 1.2f);
        g.fillRoundedRectangle (centre.x - 94.0f, centre.y - 1.2f, 18.0f, 2.4f, 1.2f);
    }

    void drawPitchHalf (juce::Graphics& g)
    {
        // Everything except the wordmark and screws is placed by name from the layout. The screws
        // sit 9 px in from each corner of the left half (569 = 578 - 9).
        drawPlate (g, { 0.0f, 0.0f, (float) halfWidth, (float) panelHeight });
        drawWheelAssembly (g, boundsOf ("mainRing").getCentre(), "PITCH");

        drawRangeWindow (g, boundsOf ("mainRangeBox"), "RANGE");
        drawRangeWindow (g, boundsOf ("mainSnapButton"), "SNAP");
        drawRangeWindow (g, boundsOf ("midiOptionsButton"), "MODE");

        drawKnobWell (g, boundsOf ("mainGravityKnob"), "Gravity", true);
        drawKnobWell (g, boundsOf ("mainInertiaKnob"), "Inertia", true);
        drawKnobWell (g, boundsOf ("mainSmoothKnob"), "Smooth", true);
        drawKnobWell (g, boundsOf ("mixerKnob"), "Mixer", true);

        drawLedSocket (g, boundsOf ("midiLed"), "MIDI");
        drawLedSocket (g, boundsOf ("levelLed"), "INPUT");

        drawKeyStrip (g, boundsOf ("keyboard"));
        drawSizeTab (g, boundsOf ("sizeToggleButton"));
        drawVerticalWordmark (g, { 492.0f, 218.0f });

        screw (g, { 9.0f, 9.0f }, 0.6f);
        screw (g, { 503.0f, 9.0f }, 2.1f);
        screw (g, { 9.0f, 569.0f }, 1.2f);
        screw (g, { 503.0f, 569.0f }, 0.2f);
    }

    void drawTimbreHalf (juce::Graphics& g)
    {
        // Every fixed position in this half is offset by x0 = 512. The screws mirror the left
        // half's pattern, each with its own slot angle.
        const auto x0 = (float) halfWidth;
        drawPlate (g, { x0, 0.0f, (float) halfWidth, (float) panelHeight });
        drawWheelAssembly (g, boundsOf ("timbreRing").getCentre(), "TIMBRE");

        drawRangeWindow (g, boundsOf ("timbreRangeBox"), "RANGE");
        drawRangeWindow (g, boundsOf ("timbreSnapButton"), "SNAP");

        drawKnobWell (g, boundsOf ("timbreGravityKnob"), "Gravity", true);
        drawKnobWell (g, boundsOf ("timbreInertiaKnob"), "Inertia", true);
        drawKnobWell (g, boundsOf ("timbreSmoothKnob"), "Smooth", true);

        // Maker's plate along the bottom.
        const juce::Rectangle<float> plate { x0 + 120.0f, 532.0f, 272.0f, 34.0f };
        // The 272 px plate starts 120 px into the half and so ends 120 px before its right edge,
        // centring the two lines. The accent bars at y 542 overlap the plate's left and right
        // edges by 4 px.
        drawLabel (g, "MARROWTIDE", plate.withHeight (22.0f), 21.0f, colours::label, 0.34f);
        drawLabel (g, "PITCH  &  FORMANT  SHIFTER", plate.withTrimmedTop (22.0f), 9.5f, colours::labelDim, 0.3f);
        g.setColour (colours::accent.withAlpha (0.85f));
        g.fillRoundedRectangle (plate.getX() - 4.0f, 542.0f, 22.0f, 2.4f, 1.2f);
        g.fillRoundedRectangle (plate.getRight() - 18.0f, 542.0f, 22.0f, 2.4f, 1.2f);

        screw (g, { x0 + 9.0f, 9.0f }, 1.7f);
        screw (g, { x0 + 503.0f, 9.0f }, 0.9f);
        screw (g, { x0 + 9.0f, 569.0f }, 2.4f);
        screw (g, { x0 + 503.0f, 569.0f }, 1.4f);
    }
} // namespace

const std::vector<PanelControl>& panelControls()
{
    // Built once, on the first call (a function-local static), from PanelLayout::all. Each entry
    // becomes a name plus an integer rectangle. The list keeps the table's order, and every later
    // lookup reads this same vector.
    static const std::vector<PanelControl> controls = [] {
        std::vector<PanelControl> list;
        for (const auto& b : PanelLayout::all)
            list.push_back ({ b.name, { b.x, b.y, b.width, b.height } });
        return list;
    }();
    return controls;
}

juce::Image drawPanel()
{
    // The image is created cleared. RGB has no alpha, so the result is opaque.
    juce::Image image (juce::Image::RGB, panelWidth, panelHeight, true);
    {
        // Each Graphics lives in its own block, so it is destroyed before addGrain touches the
        // image's pixels. Each half is grained right after it is drawn, over its own 512 px region
        // and with its own seed.
        juce::Graphics g (image);
        drawPitchHalf (g);
    }
    addGrain (image, { 0, 0, halfWidth, panelHeight }, 2.2f, 0.93f, 0x9a11e1);
    {
        juce::Graphics g (image);
        drawTimbreHalf (g);
    }
    addGrain (image, { halfWidth, 0, halfWidth, panelHeight }, 2.2f, 0.93f, 0x9a11e2);
    return image;
}

juce::Image drawPanelCheck (const juce::Image& panel)
{
    // An ARGB copy, so the panel passed in is left untouched.
    auto check = panel.createCopy().convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (check);
    for (auto& control : panelControls())
    {
        g.setColour (juce::Colours::magenta.withAlpha (0.9f));
        g.drawRect (control.bounds, 1);
        const auto b = control.bounds.toFloat();
        // An 8 px cross at each control's centre, to check that the printed parts sit where the
        // controls will be.
        g.drawLine (b.getCentreX() - 4.0f, b.getCentreY(), b.getCentreX() + 4.0f, b.getCentreY(), 1.0f);
        g.drawLine (b.getCentreX(), b.getCentreY() - 4.0f, b.getCentreX(), b.getCentreY() + 4.0f, 1.0f);
    }

    // Light every other key as the strip would, to see the shapes cover the print.
    auto& shapes = keyShapes();
    int index = 0;
    for (auto& key : keyStripLayout (boundsOf ("keyboard")))
    {
        // Keys at list positions 0, 3, 6 and so on are lit. Because whites come first in the list,
        // this runs through the white keys and then the black ones.
        if (index++ % 3 == 0)
        {
            g.setColour (colours::accent);
            g.fillPath (keyOutlineIn (shapes[(size_t) key.shapeIndex], key.area));
        }
    }
    return check;
}
} // namespace artwork

namespace artwork
{
namespace
{
    // Ticks run from 1.2π to 2.8π, a 1.6π sweep matching the wheels' ±0.8π travel. The step is
    // 1.6π / (5 * range). For range 12 that gives 60 steps and 61 ticks. k counts 0, 4, 3, 2, 1,
    // 0, so every fifth tick is long. The 0.001 margin keeps float build-up from dropping the last
    // tick.
    void previewRing (juce::Graphics& g, juce::Rectangle<float> b, float range)
    {
        const auto m = b.getWidth();
        const auto c = b.getCentre();
        const float start = 1.2f * pi, end = 2.8f * pi;
        const auto delta = (end - start) / (5.0f * range);

        juce::Path shortTick, longTick;
        shortTick.addRectangle (-0.0025f * m, -0.465f * m, 0.005f * m, 0.045f * m);
        longTick.addRectangle (-0.0025f * m, -0.46f * m, 0.005f * m, 0.065f * m);
        g.setColour (juce::Colour (0xff203040));
        int k = 0;
        for (float a = start; a <= end + 0.001f; a += delta)
        {
            // Each tick is built pointing up from the origin, then rotated by a and moved to the
            // centre.
            g.fillPath (k == 0 ? longTick : shortTick, juce::AffineTransform::rotation (a).translated (c));
            k = k == 0 ? 4 : k - 1;
        }

        g.setFont (0.0425f * m);
        g.setColour (juce::Colour (0xfffaebd7));
        // With range above 24, skip goes 1 → 2 (drawn), 2 → 3 (skipped), 3 → 2 (drawn), and so on.
        // Only every other number is printed. For range 48 that is -24, -22, … +24, 25 of 49
        // positions. With range 24 or less, every number is printed.
        int skip = range > 24.0f ? 1 : 0;
        float v = -range / 2.0f;
        for (float a = start; a <= end + 0.001f; a += 5.0f * delta, v += 1.0f)
        {
            if (skip > 0)
                skip = (skip % 2 == 1) ? 2 : 3;
            if (skip == 1 || skip == 3)
                continue;
            // Since cos(a + π/2) = -sin a, this is c + r·(sin a, -cos a). That is the same
            // direction the rotated ticks point, at radius 0.4416 m, nudged 0.5 px down.
            auto p = juce::Point<float> (c.x - 0.4416f * m * std::cos (a + pi / 2), c.y - 0.4416f * m * std::sin (a + pi / 2) + 0.5f);
            auto box = juce::Rectangle<float> (0.6f * m, 0.6f * m).withCentre (p);
            juce::String text (v);
            if (v >= 1.0f)
                text = "+" + text, box = box.translated (-0.01f * m, 0.0f);
            g.drawText (text, box, juce::Justification::centred, true);
        }
    }

    void previewDial (juce::Graphics& g, const juce::Image& dial, juce::Rectangle<float> b, float position, float range)
    {
        // The same 1.2π + 1.6π · position mapping as the knobs and puck. Position 0 is at the
        // bottom left, 0.5 straight up, 1 at the bottom right. The image is rotated about its own
        // centre, then scaled to b, then moved to b's corner.
        const auto angle = 1.2f * pi + 1.6f * pi * position;
        g.drawImageTransformed (dial, juce::AffineTransform::rotation (angle, (float) dial.getWidth() / 2.0f, (float) dial.getHeight() / 2.0f)
                                          .scaled (b.getWidth() / (float) dial.getWidth(), b.getHeight() / (float) dial.getHeight())
                                          .translated (b.getPosition()));
        const auto w = b.getWidth(), h = b.getHeight();
        const auto c = b.getCentre();
        g.setColour (juce::Colour (0xfff5f5f5).withAlpha (0.4f));
        g.setFont (labelFont (h / 6.0f));
        // Shows range × (position − 0.5) with two decimals. For 0.62 and range 12 that is 1.44.
        g.drawText (juce::String (range * (position - 0.5f), 2), juce::Rectangle<float> (c.x - 0.4f * w, c.y - 0.125f * h, 0.8f * w, 0.25f * h),
                    juce::Justification::centred, true);
    }

    void previewPuck (juce::Graphics& g, const juce::Image& puck, juce::Rectangle<float> b, float value)
    {
        // Example: value 0.6667 gives a = 2.2667π, about 48° clockwise from straight up. The point
        // p is then to the right of the top of the track, at radius 0.416 × width.
        const auto a = 1.2f * pi + 1.6f * pi * value;
        const auto c = b.getCentre();
        const auto r = 0.416f * b.getWidth();
        const juce::Point<float> p { c.x - r * std::cos (a + pi / 2), c.y - r * std::sin (a + pi / 2) };
        const auto pw = (float) puck.getWidth(), ph = (float) puck.getHeight();
        // The image is rotated about its own centre and shifted so that centre sits at the origin.
        // It is then scaled by width / 356 and moved onto p.
        g.drawImageTransformed (puck, juce::AffineTransform::rotation (a, pw / 2, ph / 2)
                                          .translated (-pw / 2, -ph / 2)
                                          .scaled (b.getWidth() / 356.0f)
                                          .translated (p));
    }

    void previewKnob (juce::Graphics& g, juce::Rectangle<float> b, float value)
    {
        const auto m = b.getWidth();
        juce::Path bar;
        // The bar runs from 0.2 m to 0.45 m out from the centre. It is rotated with the same
        // value-to-angle mapping as the puck and dial.
        bar.addRectangle (-0.025f * m, -0.45f * m, 0.05f * m, 0.25f * m);
        g.setColour (juce::Colours::white);
        g.fillPath (bar, juce::AffineTransform::rotation (1.2f * pi + 1.6f * pi * value).translated (b.getCentre()));
    }

    void previewText (juce::Graphics& g, juce::Rectangle<float> b, const juce::String& text, float height)
    {
        g.setColour (juce::Colours::white);
        g.setFont (height);
        // Text that does not fit is not shortened with an ellipsis.
        g.drawText (text, b, juce::Justification::centred, false);
    }
}

juce::Image drawPanelPreview (const juce::Image& panel, const juce::Image& dial, const juce::Image& puck, const juce::Image& led)
{
    // Layers go onto an ARGB copy, so the panel image passed in is left as it was.
    auto preview = panel.createCopy().convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (preview);

    previewDial (g, dial, boundsOf ("mainFollow"), 0.62f, 12.0f);
    previewDial (g, dial, boundsOf ("timbreFollow"), 0.5f, 48.0f);
    previewRing (g, boundsOf ("mainRing"), 12.0f);
    previewRing (g, boundsOf ("timbreRing"), 48.0f);
    previewPuck (g, puck, boundsOf ("mainWheel"), 0.6667f);
    previewPuck (g, puck, boundsOf ("timbreWheel"), 0.5f);

    previewKnob (g, boundsOf ("mainGravityKnob"), 0.5f);
    previewKnob (g, boundsOf ("mainInertiaKnob"), 0.5f);
    previewKnob (g, boundsOf ("mainSmoothKnob"), 0.0f);
    previewKnob (g, boundsOf ("mixerKnob"), 1.0f);
    previewKnob (g, boundsOf ("timbreGravityKnob"), 0.3f);
    previewKnob (g, boundsOf ("timbreInertiaKnob"), 0.5f);
    previewKnob (g, boundsOf ("timbreSmoothKnob"), 0.8f);

    previewText (g, boundsOf ("mainRangeBox"), "12", 40.0f);
    previewText (g, boundsOf ("mainSnapButton"), "On", 40.0f);
    previewText (g, boundsOf ("timbreRangeBox"), "48", 40.0f);
    previewText (g, boundsOf ("timbreSnapButton"), "Off", 40.0f);
    previewText (g, boundsOf ("midiOptionsButton"), "Single", 19.2f);

    // The LED image is drawn at 85% opacity, and opacity is reset afterwards so the keys are drawn
    // fully opaque.
    g.setOpacity (0.85f);
    g.drawImage (led, boundsOf ("levelLed"));
    g.setOpacity (1.0f);

    // A held C major chord and one black key.
    auto keys = keyStripLayout (boundsOf ("keyboard"));
    auto& shapes = keyShapes();
    // Indices 7, 9 and 11 fall in the white part of the list. 28 + 7 skips the 28 white keys and
    // picks the eighth black key. Indexing with [] relies on the layout having at least 36 keys.
    for (int index : { 7, 9, 11, 28 + 7 })
    {
        g.setColour (colours::accent);
        g.fillPath (keyOutlineIn (shapes[(size_t) keys[(size_t) index].shapeIndex], keys[(size_t) index].area));
    }
    return preview;
}
} // namespace artwork
