/*
 * Reads a screen rectangle back pixel by pixel through GDI on Windows, after making the given
 * window repaint at once, and judges whether an image is a picture by counting its distinct
 * colours. The capture copies the screen device context into a top-down 32-bit DIB section. It
 * converts each BGRX pixel into an RGB juce::Image, then releases its GDI objects in reverse
 * order. On other platforms the capture returns an invalid image. looksLikeAPicture accepts only
 * images with more than 1000 distinct ARGB values and no colour covering half the pixels or more.
 */
#include "ScreenCapture.h"

#include <map>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>

juce::Image captureScreenArea (void* window, juce::Rectangle<int> area)
{
    // An empty area returns an invalid image before any device context or bitmap is taken, so
    // nothing needs releasing on this path.
    if (area.isEmpty())
        return {};

    // JUCE holds a window's repaints back until the display's next vertical
    // blank, which Wine on a virtual display never reports: so everything
    // after the first paint would stay off the screen. A repaint requested
    // here is drawn at once, as when a window is uncovered.
    RedrawWindow (static_cast<HWND> (window), nullptr, nullptr,
                  RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = area.getWidth();
    info.bmiHeader.biHeight = -area.getHeight(); // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    juce::Image result;

    if (bitmap != nullptr && bits != nullptr)
    {
        auto* previous = SelectObject (memory, bitmap);
        if (BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY))
        {
            // Makes sure the blit has finished writing into the DIB section's memory before its
            // bits are read below.
            GdiFlush();
            result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
            const auto* source = static_cast<const juce::uint8*> (bits);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    // 32-bit rows need no padding, so each row is width * 4 bytes, stored as blue,
                    // green, red, unused. For width 100, pixel (3, 2) starts at 4 * (200 + 3) =
                    // 812.
                    const auto* bgrx = source + 4 * (y * area.getWidth() + x);
                    pixels.setPixelColour (x, y, juce::Colour (bgrx[2], bgrx[1], bgrx[0]));
                }
        }
        // The old bitmap goes back into the memory context before the DIB section is deleted
        // below, so the bitmap is no longer selected when it is freed.
        SelectObject (memory, previous);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return result;
}
#else
juce::Image captureScreenArea (void*, juce::Rectangle<int>)
{
    return {};
}
#endif

bool looksLikeAPicture (const juce::Image& image)
{
    if (! image.isValid())
        return false;

    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    int largest = 0;
    for (auto& entry : counts)
        largest = std::max (largest, entry.second);

    const int total = image.getWidth() * image.getHeight();
    // For a 200 x 100 image (20000 pixels) this needs more than 1000 distinct colours and the
    // commonest colour on fewer than 10000 pixels.
    return counts.size() > 1000 && largest < total / 2;
}
