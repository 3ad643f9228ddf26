/*
 * Finds where the plug-in's embedded window sits on the X screen and drags the pointer over it
 * through the XTest extension, for tests that can reach that window only through the display. Each
 * function opens its own connection to the default display, and the handle closes it on every
 * return path. So the two keep no state between calls and can be called in any order.
 */
#include "FakePointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <memory>

namespace
{
    struct DisplayCloser
    {
        void operator() (Display* display) const { XCloseDisplay (display); }
    };

    using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;
}

std::optional<juce::Rectangle<int>> embeddedWindowOnScreen (void* window)
{
    DisplayHandle display { XOpenDisplay (nullptr) };
    if (display == nullptr || window == nullptr)
        return std::nullopt;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // An X window is an integer id, so the native handle is cast through a pointer-sized integer;
    // XQueryTree returns zero when it fails.
    if (XQueryTree (display.get(), (::Window) (juce::pointer_sized_uint) window, &root, &parent, &children, &count) == 0)
        return std::nullopt;

    // Only the first child is taken, so with several embedded windows the order XQueryTree reports
    // decides which one is measured.
    const auto child = count > 0 ? children[0] : (::Window) 0;
    if (children != nullptr)
        XFree (children);
    if (child == 0)
        return std::nullopt;

    XWindowAttributes attributes {};
    int x = 0, y = 0;
    ::Window ignored = 0;
    // Translating the child's origin into the root window gives its screen position; the size
    // comes from its attributes.
    if (XGetWindowAttributes (display.get(), child, &attributes) == 0
        || ! XTranslateCoordinates (display.get(), child, root, 0, 0, &x, &y, &ignored))
        return std::nullopt;

    return juce::Rectangle<int> (x, y, attributes.width, attributes.height);
}

bool dragPointer (juce::Point<int> from, juce::Point<int> to, int steps, const std::function<void()>& between)
{
    DisplayHandle display { XOpenDisplay (nullptr) };
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || ! XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
        return false;

    const auto send = [&] (auto&& fake)
    {
        fake();
        XFlush (display.get());
        between();
    };

    send ([&] { XTestFakeMotionEvent (display.get(), -1, from.x, from.y, CurrentTime); });
    send ([&] { XTestFakeButtonEvent (display.get(), 1, True, CurrentTime); });

    for (int i = 1; i <= steps; ++i)
    {
        // The product comes before the division, so the last step lands exactly on `to`: from x 0
        // to x 10 in 3 steps gives 3, 6, 10. With zero steps the button is released at `from`.
        const auto at = from + (to - from) * i / steps;
        send ([&] { XTestFakeMotionEvent (display.get(), -1, at.x, at.y, CurrentTime); });
    }

    send ([&] { XTestFakeButtonEvent (display.get(), 1, False, CurrentTime); });
    return true;
}
