#pragma once

#include <juce_graphics/juce_graphics.h>

// The small pictures that the editor's widgets draw over the panel.
namespace artwork
{
// 222 x 222: the dial that turns with the wheel's simulated position. At the
// wheel's centre position it stands as drawn, marker straight up.
juce::Image drawFollowDial();

// 55 x 59: the puck that rides the wheel's track, tip up (away from the centre).
juce::Image drawPuck();

// 16 x 16: a lit green light; the widget fades it with its opacity.
juce::Image drawGreenLed();
} // namespace artwork
