#include "BundleSearch.h"

#ifndef MARROWTIDE_BUILT_BUNDLE
 #define MARROWTIDE_BUILT_BUNDLE ""
#endif

juce::File chooseMarrowtideBundle (const juce::File& given)
{
    if (given != juce::File())
        return given;

   #if JUCE_WINDOWS
    // The tool ships in the download beside the bundle, and carries no path of the
    // machine that built it; else where Windows hosts look for VST3 bundles.
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getSiblingFile ("Marrowtide.vst3");
    if (beside.isDirectory())
        return beside;

    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
               .getChildFile ("Common Files\\VST3\\Marrowtide.vst3");
   #else
    const juce::File built (juce::String (MARROWTIDE_BUILT_BUNDLE));
    if (built.isDirectory())
        return built;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
               .getChildFile (".vst3")
               .getChildFile ("Marrowtide.vst3");
   #endif
}
