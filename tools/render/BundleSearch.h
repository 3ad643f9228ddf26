#pragma once

#include <juce_core/juce_core.h>

/** The bundle to load: the one given; else on Linux the one built with this
    tool, then the installed one in ~/.vst3; on Windows the one beside the tool,
    then the installed one in Common Files\VST3. */
juce::File chooseMarrowtideBundle (const juce::File& given);
