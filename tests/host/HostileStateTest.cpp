// Damaged and unusual saved states handed to the built module through JUCE's
// VST3 hosting, as a host restoring a damaged project would: each case once
// crashed the host, read outside the state or changed something although the
// plug-in refused the state.

#include "StateBytes.h"
#include <gtest/gtest.h>

namespace
{
    using hosted::rate;

    struct Restorable
    {
        std::unique_ptr<juce::AudioPluginInstance> instance = hosted::create (rate);
        juce::MemoryBlock component;   // its state before the case

        explicit Restorable (bool bypassed)
        {
            if (instance == nullptr)
                return;
            hosted::set (*instance, "Mixer", 0.25f);
            hosted::set (*instance, "Pitch Gravity", 0.75f);
            instance->getBypassParameter()->setValue (bypassed ? 1.0f : 0.0f);
            hosted::settle (*instance, rate);
            component = hosted::componentState (*instance);
        }

        void restore (const juce::MemoryBlock& bytes)
        {
            statebytes::restore (*instance, bytes);
            hosted::pump (10);
        }

        bool bypassed() const { return instance->getBypassParameter()->getValue() >= 0.5f; }
        float value (const char* name) const { return hosted::parameter (*instance, name)->getValue(); }
    };

    /** A state of another instance: Mixer 0.5, Pitch Gravity 0.125, bypass as given. */
    juce::MemoryBlock otherState (bool bypassed)
    {
        auto other = hosted::create (rate);
        hosted::set (*other, "Mixer", 0.5f);
        hosted::set (*other, "Pitch Gravity", 0.125f);
        other->getBypassParameter()->setValue (bypassed ? 1.0f : 0.0f);
        hosted::settle (*other, rate);
        return hosted::componentState (*other);
    }
}

TEST (HostileState, PresetFileOffsetsOutsideTheDataChangeNothing)
{
    Restorable target (false);
    ASSERT_NE (target.instance, nullptr);

    // 48-byte file header, 28 bytes of chunk data, the 8-byte list head and one
    // 20-byte entry: 104 bytes, whose offsets point before or past them.
    const juce::MemoryBlock filler (28, true);
    using statebytes::presetFile;
    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "a chunk offset before the data",      presetFile (filler, { { "Comp", -0x100000, 0x100000 + 28 } }) },
        { "a chunk offset past the data",        presetFile (filler, { { "Comp", 0x7ffffff0, 16 } }) },
        { "a chunk size past the data",          presetFile (filler, { { "Comp", 48, 0x7fffffff } }) },
        { "a chunk size that wraps the sum",     presetFile (filler, { { "Comp", 48, -40 } }) },
        { "a list offset past the data",         presetFile (filler, { { "Comp", 48, 28 } }, 0x7ffffff0) },
        { "a list offset before the data",       presetFile (filler, { { "Comp", 48, 28 } }, 0xfffffff0) },
        { "a list offset in the last bytes",     presetFile (filler, { { "Comp", 48, 28 } }, 100) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (c.bytes.getSize(), 104u);
        target.restore (c.bytes);
        EXPECT_EQ (hosted::componentState (*target.instance), target.component);
        EXPECT_FALSE (target.bypassed());
    }
}

TEST (HostileState, PresetFileAroundAGoodStateRestoresIt)
{
    Restorable target (false);
    ASSERT_NE (target.instance, nullptr);

    const auto other = otherState (true);
    const auto file = statebytes::presetFile (other, { { "Cont", 0, 0 }, { "Comp", 48, (juce::int64) other.getSize() } });
    target.restore (file);

    EXPECT_FLOAT_EQ (target.value ("Mixer"), 0.5f);
    EXPECT_FLOAT_EQ (target.value ("Pitch Gravity"), 0.125f);
    EXPECT_TRUE (target.bypassed());
}

TEST (HostileState, BankRecordAtAnyOffsetIsRead)
{
    // A longer "VstW" header puts the bank record at an odd offset: it is read
    // through an aligned copy (a misaligned read is what the sanitizer build flags).
    for (int extra : { 1, 3, 8 })
    {
        SCOPED_TRACE (extra);
        Restorable target (false);
        ASSERT_NE (target.instance, nullptr);

        target.restore (statebytes::withLongerHeader (otherState (true), extra));
        EXPECT_FLOAT_EQ (target.value ("Mixer"), 0.5f);
        EXPECT_FLOAT_EQ (target.value ("Pitch Gravity"), 0.125f);
        EXPECT_TRUE (target.bypassed());
    }
}

TEST (HostileState, BypassChangesOnlyWithAStateThePluginAccepts)
{
    for (bool bypassedBefore : { false, true })
    {
        SCOPED_TRACE (bypassedBefore);
        Restorable target (bypassedBefore);
        ASSERT_NE (target.instance, nullptr);
        const auto other = otherState (! bypassedBefore);

        // The plug-in's block made unreadable, JUCE's private data (the other
        // bypass) intact: the plug-in refuses it, so the bypass stays.
        auto refused = other;
        static_cast<char*> (refused.getData())[statebytes::blockStart] = 'X';   // "VC2!" -> "XC2!"
        target.restore (refused);
        EXPECT_EQ (target.bypassed(), bypassedBefore);
        EXPECT_EQ (hosted::componentState (*target.instance), target.component);

        // The same state undamaged is taken whole, bypass included.
        target.restore (other);
        EXPECT_EQ (target.bypassed(), ! bypassedBefore);
        EXPECT_FLOAT_EQ (target.value ("Mixer"), 0.5f);
    }
}

TEST (HostileState, PrivateDataWithCountsPastItsEndIsIgnored)
{
    Restorable target (true);
    ASSERT_NE (target.instance, nullptr);
    const auto other = otherState (false);

    // JUCE's ValueTree stream: type, property count, name, value (size, marker,
    // bytes), child count. Each case holds a count far beyond its 30-odd bytes,
    // which JUCE's reader trusts (reserving or looping that many times).
    const auto tree = [] (std::initializer_list<juce::uint8> valueBytes, std::initializer_list<juce::uint8> children)
    {
        juce::MemoryOutputStream out;
        out.write (statebytes::privateDataTag, statebytes::tagSize + 1);
        out.writeCompressedInt (1);
        out.write ("Bypass", 7);
        for (auto b : valueBytes) out.writeByte ((char) b);
        for (auto b : children) out.writeByte ((char) b);
        return out.getMemoryBlock();
    };
    constexpr juce::uint8 boolFalse = 3, array = 7;

    struct Case { const char* what; juce::MemoryBlock privateData; };
    const Case cases[] = {
        { "an array of 16 million values",  tree ({ 1, 4, array, 4, 0, 0, 0, 1 }, { 0 }) },
        { "a value longer than the data",   tree ({ 4, 0, 0, 0, 1, 5 }, { 0 }) },
        { "16 million children",            tree ({ 1, 1, boolFalse }, { 4, 0, 0, 0, 1 }) },
        { "a negative child count",         tree ({ 1, 1, boolFalse }, { 0x81, 5 }) },
        { "a property name without its end", statebytes::text ("JUCEPrivateData") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        target.restore (statebytes::withPrivateData (other, c.privateData));

        // The plug-in's part is taken, JUCE's damaged part is not: bypass stays on.
        EXPECT_FLOAT_EQ (target.value ("Mixer"), 0.5f);
        EXPECT_TRUE (target.bypassed());
    }

    // The control: the same writer with an intact bypass value switches it off.
    target.restore (statebytes::withPrivateData (other, tree ({ 1, 1, boolFalse }, { 0 })));
    EXPECT_FALSE (target.bypassed());
}

TEST (HostileState, PresetFileListingAChunkTwiceOrTooManyChunksChangesNothing)
{
    Restorable target (false);
    ASSERT_NE (target.instance, nullptr);

    const auto other = otherState (true);
    const auto size = (juce::int64) other.getSize();
    using statebytes::PresetEntry;
    const PresetEntry comp { "Comp", 48, size }, cont { "Cont", 0, 0 }, info { "Info", 0, 0 }, prog { "Prog", 0, 0 };

    // A damaged list repeating its component entry once restored the state once
    // per entry (millions of times in a 98 MB file).
    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "the component entry twice",           statebytes::presetFile (other, { comp, comp }) },
        { "another entry twice",                 statebytes::presetFile (other, { cont, comp, cont }) },
        { "five entries",                        statebytes::presetFile (other, { cont, info, prog, comp, { "Xtra", 0, 0 } }) },
        { "the component entry 3000 times",      statebytes::presetFile (other, std::vector<PresetEntry> (3000, comp)) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        target.restore (c.bytes);
        EXPECT_EQ (hosted::componentState (*target.instance), target.component);
        EXPECT_FALSE (target.bypassed());
    }

    // Each of the four kinds once is a file as the format writes it.
    target.restore (statebytes::presetFile (other, { cont, info, prog, comp }));
    EXPECT_FLOAT_EQ (target.value ("Mixer"), 0.5f);
    EXPECT_TRUE (target.bypassed());
}

TEST (HostileState, StateFarLargerThanAnyOursIsRefused)
{
    // The plug-in's states are under a kilobyte; the module takes up to 64 KiB,
    // counted over the whole component state. A text of tens of megabytes whose
    // element carries millions of attribute names kept JUCE's XML reader busy
    // for minutes; one byte over the bound is refused before any of it is read.
    constexpr size_t largest = 64 * 1024;
    const auto other = otherState (true);
    const auto otherXml = statebytes::pluginXml (other);
    ASSERT_NE (otherXml, nullptr);

    const auto padded = [&] (size_t totalSize)
    {
        auto xml = *otherXml;
        xml.setAttribute ("padding", juce::String::repeatedString ("x", 100));
        const auto first = statebytes::withPluginXml (other, xml);
        xml.setAttribute ("padding", juce::String::repeatedString ("x", 100 + (int) (totalSize - first.getSize())));
        return statebytes::withPluginXml (other, xml);
    };

    const auto justOver = padded (largest + 1);
    ASSERT_EQ (justOver.getSize(), largest + 1);
    Restorable target (false);
    ASSERT_NE (target.instance, nullptr);
    target.restore (justOver);
    EXPECT_EQ (hosted::componentState (*target.instance), target.component);
    EXPECT_FALSE (target.bypassed());

    // At the bound the same state is taken, padding and all.
    const auto atBound = padded (largest);
    ASSERT_EQ (atBound.getSize(), largest);
    target.restore (atBound);
    EXPECT_FLOAT_EQ (target.value ("Mixer"), 0.5f);
    EXPECT_TRUE (target.bypassed());
}
