// The module itself, as a host's loader meets it: its entry points and the
// two classes of its plug-in factory.

#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
    juce::String hex (const Steinberg::TUID id)
    {
        return juce::String::toHexString (id, 16, 0).toUpperCase();
    }

    /** A class ID derived from the VST2 ID, as a VST3 build that replaces a VST2
        build has it: "VS" + 'T' (component) or 'E' (controller), the
        four-character plug-in code, then the first nine characters of the
        name in lower case. */
    juce::String vst2DerivedClassId (char kind)
    {
        juce::String text ("VS");
        text << kind << "Mrwt" << juce::String ("Marrowtide").substring (0, 9).toLowerCase();
        std::array<char, 16> id {};
        std::memcpy (id.data(), text.toRawUTF8(), id.size());
       #if JUCE_WINDOWS
        // The SDK keeps class IDs in COM's GUID layout on Windows: the first
        // 32-bit field and the two 16-bit fields after it are little-endian.
        std::reverse (id.begin(), id.begin() + 4);
        std::reverse (id.begin() + 4, id.begin() + 6);
        std::reverse (id.begin() + 6, id.begin() + 8);
       #endif
        return juce::String::toHexString (id.data(), (int) id.size(), 0).toUpperCase();
    }
}

TEST (Vst3Module, ExportsTheEntryPointsAndAFactoryOfTwoClasses)
{
    const auto moduleFile = hosted::moduleFile();
    ASSERT_TRUE (moduleFile.existsAsFile()) << moduleFile.getFullPathName();

    juce::DynamicLibrary module;
    ASSERT_TRUE (module.open (moduleFile.getFullPathName()));

    using ExitFn = bool (*)();
    using FactoryFn = Steinberg::IPluginFactory* (*)();
   #if JUCE_WINDOWS
    // A Windows module is entered without arguments (its handle comes with DllMain).
    using EntryFn = bool (*)();
    auto entry = reinterpret_cast<EntryFn> (module.getFunction ("InitDll"));
    auto exit = reinterpret_cast<ExitFn> (module.getFunction ("ExitDll"));
   #else
    using EntryFn = bool (*) (void*);
    auto entry = reinterpret_cast<EntryFn> (module.getFunction ("ModuleEntry"));
    auto exit = reinterpret_cast<ExitFn> (module.getFunction ("ModuleExit"));
   #endif
    auto getFactory = reinterpret_cast<FactoryFn> (module.getFunction ("GetPluginFactory"));
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (exit, nullptr);
    ASSERT_NE (getFactory, nullptr);
   #if JUCE_WINDOWS
    ASSERT_TRUE (entry());
   #else
    ASSERT_TRUE (entry (module.getNativeHandle()));
   #endif

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo factoryInfo {};
    EXPECT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Tollivar");

    ASSERT_EQ (factory->countClasses(), 2);
    juce::StringPairArray classes; // category -> class ID
    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);
        EXPECT_STREQ (info.name, "Marrowtide");
        classes.set (info.category, hex (info.cid));
    }

    EXPECT_EQ (classes["Audio Module Class"], vst2DerivedClassId ('T'));
    EXPECT_EQ (classes["Component Controller Class"], vst2DerivedClassId ('E'));

    factory->release();
    EXPECT_TRUE (exit());
}
