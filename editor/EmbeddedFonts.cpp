#include "EmbeddedFonts.h"
#include "BinaryData.h"

namespace EmbeddedFonts
{

juce::Typeface::Ptr createTypeface()
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::scifi2k2_ttf,
                                                             (size_t) BinaryData::scifi2k2_ttfSize);

    // FreeType hands back a typeface object even for data it cannot read; one
    // without glyphs would silently draw nothing, so treat it as missing.
    if (typeface == nullptr || typeface->getStringWidth ("0") <= 0.0f)
        return {};

    return typeface;
}

juce::Font makeFont (float height)
{
    if (auto typeface = createTypeface())
        return juce::Font (typeface).withHeight (height);

    return juce::Font (height);
}

bool systemFontsAvailable()
{
    return ! juce::Font::findAllTypefaceNames().isEmpty();
}

bool installFallback (juce::LookAndFeel& lookAndFeel, bool systemFonts)
{
    if (systemFonts)
        return false;

    auto typeface = createTypeface();

    if (typeface == nullptr)
        return false;

    lookAndFeel.setDefaultSansSerifTypeface (typeface);
    return true;
}

} // namespace EmbeddedFonts
