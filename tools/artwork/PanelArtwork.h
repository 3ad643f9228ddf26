#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The editor's background picture, 1024 x 578: the pitch module in the left
// half (shown alone by default), the timbre module in the right half.
namespace artwork
{
struct PanelControl
{
    const char* name;
    juce::Rectangle<int> bounds;
};

// Where the editor places each control, in the picture's pixels. The picture
// is drawn around these; the check image outlines them.
const std::vector<PanelControl>& panelControls();

juce::Image drawPanel();

// The panel with every control's bounds outlined and the lit key shapes laid
// over the printed keys: for eyeballing alignment, not for shipping.
juce::Image drawPanelCheck (const juce::Image& panel);

// The panel with what the editor's widgets paint over it imitated (scale
// rings, dials, pucks, knob pointers, texts, lights, held keys): for judging
// the finished look, not for shipping.
juce::Image drawPanelPreview (const juce::Image& panel, const juce::Image& dial,
                              const juce::Image& puck, const juce::Image& led);
} // namespace artwork
