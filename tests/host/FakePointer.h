#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <optional>

// A user's mouse on the X display (Linux), for a view the plug-in embeds in a
// window of the host's: a window of the plug-in's own, which nothing in the
// test process can reach but the display. Kept apart from the other tests'
// code: X11's headers define names such as None and Bool.

/** Where the first window embedded in this one (a native handle) is on the
    screen; nothing when there is no such window or no display. */
std::optional<juce::Rectangle<int>> embeddedWindowOnScreen (void* window);

/** Presses the first button at `from`, moves to `to` in `steps` and lets go
    (screen pixels), as the XTest extension makes a real pointer do; `between`
    runs after each of them, so that the receiver can take the events. False
    when the display cannot fake the pointer. */
bool dragPointer (juce::Point<int> from, juce::Point<int> to, int steps, const std::function<void()>& between);
