/*
 * A compile-time table of rectangles, one per panel control, in the background picture's design
 * pixels, plus an array holding all 22. Each wheel, its ring and its follow dial share a centre:
 * the main ones near (257, 231), the timbre ones at (769, 231), 512 pixels to the right. Every
 * timbre control but the follow dial sits exactly 512 pixels right of its main counterpart, so the
 * right half repeats the left one.
 */
#pragma once

#include <array>

/** Where the panel places each of its 22 controls, in the design pixels of
    the background picture (1024 x 578; the main wheel's side is x 0..511).
    The editor lays its controls out from this table and the artwork generator
    draws the picture around the same rectangles. Listed in the panel's
    declaration order. */
struct PanelControlBounds
{
    const char* name;
    /* Top-left corner and size in design pixels, not in the pixels of the scaled window. */
    int x, y, width, height;
};

namespace PanelLayout
{
    inline constexpr PanelControlBounds mainSnapButton    { "mainSnapButton",    416,  22,  74,  50 };
    inline constexpr PanelControlBounds midiOptionsButton { "midiOptionsButton",  12, 515,  63,  48 };
    inline constexpr PanelControlBounds mainWheel         { "mainWheel",          92,  66, 330, 330 };
    inline constexpr PanelControlBounds mainRing          { "mainRing",           42,  16, 430, 430 };
    inline constexpr PanelControlBounds mainGravityKnob   { "mainGravityKnob",    85, 422,  77,  77 };
    inline constexpr PanelControlBounds mainInertiaKnob   { "mainInertiaKnob",   217, 422,  77,  77 };
    inline constexpr PanelControlBounds mainRangeBox      { "mainRangeBox",       24,  22,  74,  50 };
    inline constexpr PanelControlBounds levelLed          { "levelLed",          462, 454,  16,  16 };
    inline constexpr PanelControlBounds midiLed           { "midiLed",            35, 454,  16,  16 };
    inline constexpr PanelControlBounds mainSmoothKnob    { "mainSmoothKnob",    351, 422,  77,  77 };
    inline constexpr PanelControlBounds mixerKnob         { "mixerKnob",         447, 504,  47,  47 };
    inline constexpr PanelControlBounds mainFollow        { "mainFollow",        145, 119, 223, 223 };
    /* 336 pixels hold 28 white keys of 12 pixels each, and the keyboard's 168ths of the width are
       2-pixel units. */
    inline constexpr PanelControlBounds keyboard          { "keyboard",           89, 526, 336,  36 };
    inline constexpr PanelControlBounds timbreWheel       { "timbreWheel",       604,  66, 330, 330 };
    inline constexpr PanelControlBounds timbreRing        { "timbreRing",        554,  16, 430, 430 };
    inline constexpr PanelControlBounds timbreSnapButton  { "timbreSnapButton",  928,  22,  74,  50 };
    inline constexpr PanelControlBounds timbreGravityKnob { "timbreGravityKnob", 597, 422,  77,  77 };
    inline constexpr PanelControlBounds timbreInertiaKnob { "timbreInertiaKnob", 729, 422,  77,  77 };
    inline constexpr PanelControlBounds timbreSmoothKnob  { "timbreSmoothKnob",  863, 422,  77,  77 };
    inline constexpr PanelControlBounds timbreRangeBox    { "timbreRangeBox",    536,  22,  74,  50 };
    inline constexpr PanelControlBounds timbreFollow      { "timbreFollow",      658, 120, 222, 222 };
    /* The size toggle lies inside x 0..511, like the MIDI button and both lights, so it stays
       visible when only the left half is shown. */
    inline constexpr PanelControlBounds sizeToggleButton  { "sizeToggleButton",  472, 331,  39,  96 };

    /* The size is fixed at 22: an extra entry fails to compile unless the size is raised, and a
       shorter list would leave trailing entries with a null name. */
    inline constexpr std::array<PanelControlBounds, 22> all {
        mainSnapButton, midiOptionsButton, mainWheel, mainRing, mainGravityKnob, mainInertiaKnob,
        mainRangeBox, levelLed, midiLed, mainSmoothKnob, mixerKnob, mainFollow, keyboard,
        timbreWheel, timbreRing, timbreSnapButton, timbreGravityKnob, timbreInertiaKnob,
        timbreSmoothKnob, timbreRangeBox, timbreFollow, sizeToggleButton,
    };
}
