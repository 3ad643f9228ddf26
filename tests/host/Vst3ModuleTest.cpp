// The module itself, as a host's loader meets it: its entry points and the
// two classes of its plug-in factory.

#include "HostedPlugin.h"
#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
    juce::File moduleFile()
    {
        return hosted::bundle().getChildFile ("Contents/x86_64-linux/Marrowtide.so");
    }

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
        return juce::String::toHexString (text.toRawUTF8(), 16, 0).toUpperCase();
    }
}

TEST (Vst3Module, ExportsTheEntryPointsAndAFactoryOfTwoClasses)
{
    ASSERT_TRUE (moduleFile().existsAsFile()) << moduleFile().getFullPathName();

    juce::DynamicLibrary module;
    ASSERT_TRUE (module.open (moduleFile().getFullPathName()));

    using EntryFn = bool (*) (void*);
    using ExitFn = bool (*)();
    using FactoryFn = Steinberg::IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryFn> (module.getFunction ("ModuleEntry"));
    auto exit = reinterpret_cast<ExitFn> (module.getFunction ("ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (module.getFunction ("GetPluginFactory"));
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (exit, nullptr);
    ASSERT_NE (getFactory, nullptr);
    ASSERT_TRUE (entry (module.getNativeHandle()));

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
