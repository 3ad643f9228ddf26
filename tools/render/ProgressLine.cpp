/*
 * Prints render progress to stderr in coarse percentage steps. It writes only when the rounded
 * step changes. A shownPercent of -1 means nothing is on screen, so finish writes no newline in
 * that case.
 */
#include "ProgressLine.h"

#include <iostream>
#include <unistd.h>

ProgressLine::ProgressLine() : ProgressLine (::isatty (STDERR_FILENO) != 0) {}

ProgressLine::ProgressLine (bool writeInPlace) : inPlace (writeInPlace) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::show (juce::int64 done, juce::int64 total)
{
    const int step = inPlace ? 5 : 10;
    // Rounds down to the step. 63% shows as 60 in both modes, while 67% shows as 65 in place and
    // 60 in lines.
    const int percent = (int) (100 * done / total) / step * step;
    if (percent == shownPercent)
        return;

    shownPercent = percent;
    if (inPlace)
        std::cerr << "\rRendering " << percent << "%" << std::flush;
    else
        std::cerr << "Rendering " << percent << "%\n" << std::flush;
}

void ProgressLine::finish()
{
    if (inPlace && shownPercent >= 0)
        std::cerr << "\n";
    shownPercent = -1;
}
