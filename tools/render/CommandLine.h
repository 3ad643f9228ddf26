#pragma once

#include <juce_core/juce_core.h>

/** The tool's arguments as Unicode text, so that a file name reaches the file
    system and the messages as the user typed it. On Linux argv holds UTF-8,
    which JUCE's ArgumentList (int, char**) would take byte by byte as single
    characters; on Windows argv holds the ANSI code page's rendering of the
    command line, which loses every character outside it, so the wide command
    line is read instead. */
juce::ArgumentList commandLineArguments (int argc, char* argv[]);
