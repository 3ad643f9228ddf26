#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** One parameter given on the command line as ID=value, with the value plain
    (0..5 for the range choices, 0..1 for the others). */
struct ParameterSetting
{
    int index = 0;          // position in the plug-in's parameter table
    juce::String id;
    float plainValue = 0.0f;
    float normalisedValue = 0.0f;
    bool isRangeChoice = false;
};

/** What one run of the render tool does. */
struct RenderOptions
{
    juce::File input;               // none: render the generated demo
    juce::File output;
    juce::File midiFile;            // none: no MIDI
    juce::File bundle;              // the one given with --plugin, else the one the default search finds
    bool trimLatency = false;
    bool floatOutput = false;
    double demoSampleRate = 48000.0;
    std::vector<ParameterSetting> parameters;
};

/** Reads the command line. A bad argument ends the run through
    juce::ConsoleApplication::fail with a message that says what is wrong. */
RenderOptions parseRenderOptions (const juce::ArgumentList& args);

/** Parses one ID=value assignment; fails on an unknown ID, a value that is not
    a number, or a value outside the parameter's range. */
ParameterSetting parseParameterSetting (const juce::String& assignment);

/** The --help text. */
juce::String renderHelpText (const juce::String& executableName);
