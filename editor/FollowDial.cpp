/*
 * Draws a wheel image turned to the position of one wheel read from the processor, the wheel's
 * semitone offset as text, and a fading banner showing the plug-in format and version. A 20 ms
 * timer polls the position and repaints, and it also counts the banner down. Nothing is drawn or
 * polled until setProcessor has been called. The owner sets rotary so that the dial's angles match
 * its slider.
 */
#include "FollowDial.h"
#include "BinaryData.h"
#include "EmbeddedFonts.h"
#include "EditorConnection.h"

FollowDial::FollowDial()
    : wheelImage (juce::ImageCache::getFromMemory (BinaryData::followWheel_png, BinaryData::followWheel_pngSize)),
      font (EmbeddedFonts::makeFont())
{
    startTimer (20);
}

FollowDial::~FollowDial() = default;

void FollowDial::setProcessor (EditorConnection& p, int newWheelIndex)
{
    // Only two wheels exist; an index outside them would read past `wheels`.
    jassert (newWheelIndex == 0 || newWheelIndex == 1);
    processor = &p;
    // The clamp keeps release builds, where jassert does nothing, within the two wheels.
    wheelIndex = juce::jlimit (0, 1, newWheelIndex);

    switch (p.getAudioProcessor().wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST:       formatName = "VST";  break;
        case juce::AudioProcessor::wrapperType_VST3:      formatName = "VST3"; break;
        case juce::AudioProcessor::wrapperType_AudioUnit: formatName = "AU";   break;
        case juce::AudioProcessor::wrapperType_AAX:       formatName = "AAX";  break;
        // For any other wrapper type, formatName keeps the value it already had.
        default: break;
    }

    bitsText = "64";
}

juce::String FollowDial::bannerText() const
{
    return formatName + " " + bitsText + " bit  v." + JucePlugin_VersionString;
}

float FollowDial::bannerOpacity() const noexcept
{
    // The banner is hidden at zero or below, and also at bannerStart or above.
    if (bannerCountdown <= 0 || bannerCountdown >= bannerStart)
        return 0.0f;

    // With 0.02 per tick and a cap of 0.6, the banner fades out over its last 30 ticks, about 600
    // ms at 20 ms per tick. A countdown of 10, for example, gives 0.2.
    return juce::jmin (0.02f * (float) bannerCountdown, 0.6f);
}

void FollowDial::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto cx = (bounds.getX() + w) / 2.0f;
    const auto cy = (bounds.getY() + h) / 2.0f;

    // Position 0 maps to the start angle and position 1 to the end angle, linearly in between.
    const auto angle = rotary.startAngleRadians
                     + (rotary.endAngleRadians - rotary.startAngleRadians) * wheelPosition;

    if (wheelImage.isValid())
    {
        const auto iw = (float) wheelImage.getWidth();
        const auto ih = (float) wheelImage.getHeight();
        // The image is turned about its own centre and then scaled to fill the component.
        g.drawImageTransformed (wheelImage,
                                juce::AffineTransform::rotation (angle, iw / 2.0f, ih / 2.0f)
                                    .scaled (w / iw, h / ih));
    }

    g.setFont (font.withHeight (h / 6.0f));
    g.setColour (juce::Colours::whitesmoke);
    g.setOpacity (0.4f);

    // Range read now rather than at the tick: a range change shows at once.
    const auto range = (float) processor->getWheelRange (wheelIndex);
    // The text is centred on half the range: with a range of 12 and a position of 0.75 it shows 12
    // × 0.25 = 3.00, and at 0.5 it shows 0.
    shownSemitones = range * (wheelPosition - 0.5f);
    g.drawText (juce::String (shownSemitones, 2),
                juce::Rectangle<float> (cx - 0.4f * w, cy - 0.125f * h, 0.8f * w, 0.25f * h),
                juce::Justification::centred, true);

    if (const auto opacity = bannerOpacity(); opacity > 0.0f)
    {
        g.setOpacity (opacity);
        g.setFont (font.withHeight (0.0625f * h));
        g.drawText (bannerText(),
                    juce::Rectangle<float> (cx - w / 3.0f, cy - 0.03125f * h, 2.0f * w / 3.0f, 0.25f * h),
                    juce::Justification::centred, true);
    }
}

void FollowDial::timerCallback()
{
    if (processor == nullptr)
        return;

    // The position is read only here, so the dial can lag the wheel by up to one 20 ms tick.
    wheelPosition = (float) processor->getWheelPosition (wheelIndex);
    repaint();

    if (bannerCountdown > 0)
        --bannerCountdown;
}
