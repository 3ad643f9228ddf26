#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The typeface compiled into the plug-in (scifi2k2.ttf), and the fallback that
    lets the framework's plain texts draw on a machine without system fonts,
    where JUCE would otherwise draw no text at all. */
namespace EmbeddedFonts
{
    /** A new typeface made from the embedded font data; null if the data is not a font. */
    juce::Typeface::Ptr createTypeface();

    /** A font of the embedded typeface at `height`; the framework's default font
        if the embedded data cannot be read. */
    juce::Font makeFont (float height = 14.0f);

    /** True when the framework finds at least one system font. */
    bool systemFontsAvailable();

    /** When `systemFonts` is false, makes the embedded typeface `lookAndFeel`'s
        default sans-serif typeface, so every font that asks for the framework's
        default typeface gets it. Returns true if it did. The panel calls it on
        juce::LookAndFeel::getDefaultLookAndFeel(), through which the framework
        resolves every font, before it builds any text. */
    bool installFallback (juce::LookAndFeel& lookAndFeel,
                          bool systemFonts = systemFontsAvailable());
}
