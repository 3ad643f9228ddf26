#pragma once

/** Sine, cosine, e^x and whole powers evaluated by this code alone, with nothing but IEEE double
    additions, subtractions and multiplications, so that every build of the plug-in (glibc on
    Linux, MinGW's runtime on Windows, whatever processor runs them) gets the same bits: the
    platforms' own functions differ in the last place, and a table entry or ratio one unit apart
    changes the sound. Each result is within about one unit in the last place of a double, so a
    caller that rounds it once to float gets the correctly rounded float in all but the rarest
    cases (where the exact value lies within 2^-52 of halfway between two floats). */
namespace PortableMath
{
    /** sin x and cos x for |x| up to 2^19 (the quadrant reduction is exact only that far). */
    double sine (double x) noexcept;
    double cosine (double x) noexcept;

    /** e^x; results beyond what a float holds (|x| > 200) saturate to what a float rounds them to. */
    double exponential (double x) noexcept;

    /** x^n for n from 1 to 8, rounded once from a product kept to twice double precision. */
    double power (double x, int n) noexcept;
}
