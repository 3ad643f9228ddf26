/*
 * Drawing helpers for the artwork pictures. One label typeface is held in a function-local static:
 * setLabelTypeface stores it and labelFont reads it, so it must be set before any label is drawn
 * and set to null at the end to release it. The other helpers draw engraved text, blur a shape's
 * mask into a shadow, add seeded grain, fade pixels outside a disc, write PNG files and find
 * points on a circle.
 */
#include "ArtworkKit.h"

namespace artwork
{
namespace
{
    juce::Typeface::Ptr& sharedTypeface()
    {
        // Null until setLabelTypeface is called.
        static juce::Typeface::Ptr typeface;
        return typeface;
    }
}

void setLabelTypeface (juce::Typeface::Ptr typeface)
{
    sharedTypeface() = std::move (typeface);
}

juce::Font labelFont (float height)
{
    // Drawing a label before a typeface has been set trips this assertion.
    jassert (sharedTypeface() != nullptr);
    return juce::Font (sharedTypeface()).withHeight (height);
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                float height, juce::Colour colour, float tracking, juce::Justification justification)
{
    auto font = labelFont (height).withExtraKerningFactor (tracking);
    g.setFont (font);

    // Letter spacing adds space after the last glyph too; shift it back so the
    // word's ink stays centred on the area.
    const auto trailing = tracking * height * 0.5f;
    // Only centred text is shifted: with tracking 0.08 and height 20, trailing is 0.8 and the area
    // moves 0.4 px right.
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        area = area.translated (trailing * 0.5f, 0.0f);

    // A faint dark copy one pixel lower reads as text engraved into the plate.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // Drawn first so the coloured text covers all but its lower edge.
    g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

void drawSoftShadow (juce::Graphics& g, const juce::Path& path, juce::Point<float> offset,
                     float blurRadius, float opacity, juce::Rectangle<int> canvas)
{
    // This margin leaves room for the blur to spread: a radius of 3 gives 8 px on each side.
    const auto margin = (int) std::ceil (blurRadius * 2.0f) + 2;
    auto area = path.getBounds().translated (offset.x, offset.y).getSmallestIntegerContainer().expanded (margin);
    // The canvas is widened by the same margin, so blur from a shape just off the canvas still
    // reaches the canvas.
    area = area.getIntersection (canvas.expanded (margin));
    if (area.isEmpty())
        return;

    // true clears the mask to transparent, so only the filled path casts a shadow.
    juce::Image mask (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::black);
        // The translation puts the mask's origin at the area's corner, so the image can be drawn
        // back at the area's position.
        mg.fillPath (path, juce::AffineTransform::translation (offset.x - (float) area.getX(),
                                                               offset.y - (float) area.getY()));
    }

    // Two passes of a moderate kernel give a smoother falloff than one wide one.
    juce::ImageConvolutionKernel kernel ((int) std::ceil (blurRadius * 2.0f) | 1);
    kernel.createGaussianBlur (blurRadius);
    // Blurs in place over the whole mask; the second pass blurs the result of the first.
    kernel.applyToImage (mask, mask, mask.getBounds());
    kernel.applyToImage (mask, mask, mask.getBounds());

    g.setOpacity (opacity);
    g.drawImageAt (mask, area.getX(), area.getY());
    // Restores full opacity so later drawing in g is not faded.
    g.setOpacity (1.0f);
}

void addGrain (juce::Image& image, juce::Rectangle<int> area, float amount, float streak, juce::uint32 seed)
{
    // Clipped to the image so the bitmap access stays within its pixels.
    area = area.getIntersection (image.getBounds());
    // A fixed seed gives the same grain on every run.
    juce::Random random ((juce::int64) seed);
    juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  juce::Image::BitmapData::readWrite);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        // Reset on each row, so a streak never carries from one row's end to the next.
        float run = 0.0f;
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto fresh = (random.nextFloat() - 0.5f) * 2.0f;
            // A one-pole smoothing of fresh noise. With streak 0.9, each new value adds 0.1 × 2.2
            // = 0.22 of itself, so runs stretch along the row.
            run = streak > 0.0f ? run * streak + fresh * (1.0f - streak) * 2.2f : fresh;
            const auto delta = run * amount;

            auto c = data.getPixelColour (x, y);
            auto shift = [delta] (juce::uint8 v)
            { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) v + delta)); };
            // Each colour channel is moved by the same delta and clamped to 0..255; alpha is kept.
            data.setPixelColour (x, y, juce::Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
        }
    }
}

void clipToCircle (juce::Image& image, juce::Point<float> centre, float radius)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Coverage of the pixel by the disc, from its centre's distance to the rim.
            const auto d = centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
            // A pixel centre on the rim gives 0.5. With radius 10 and d = 10.3 the coverage is
            // 0.2, and at d ≥ 10.5 it is 0.
            const auto coverage = juce::jlimit (0.0f, 1.0f, radius - d + 0.5f);
            // Pixels fully inside are left untouched.
            if (coverage >= 1.0f)
                continue;

            auto c = data.getPixelColour (x, y);
            data.setPixelColour (x, y, c.withAlpha (c.getFloatAlpha() * coverage));
        }
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream writes after an existing file's contents, so the old file is removed
    // first for the PNG to replace it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angleFromUp)
{
    // JUCE measures the angle in radians clockwise from straight up.
    return centre.getPointOnCircumference (radius, angleFromUp);
}
} // namespace artwork
