#pragma once

#include <juce_graphics/juce_graphics.h>

/** What is on the screen in the given area (physical pixels), read back from
    the display as a user would see it: a hosted editor draws in a window of
    the plug-in's own, which no snapshot of the host's components contains.
    The window (a native handle) and its children are repainted first.
    Windows only; an invalid image where that fails. */
juce::Image captureScreenArea (void* window, juce::Rectangle<int> area);

/** Whether an image shows a picture rather than an empty window: many
    colours, and no single colour covering most of it. */
bool looksLikeAPicture (const juce::Image& image);
