// Random and mutated saved states through the built module, as damaged project
// files would hand them over: no case may crash the host, and a state the
// plug-in refuses must leave everything as it was, bypass included.
//
// Whether the plug-in took a state is read from its "uiHeight": the instance
// starts from a state whose height is 777, which no generated state carries, and
// a state the plug-in takes always writes its own height (0 when absent).

#include "StateBytes.h"
#include <gtest/gtest.h>
#include <iostream>

namespace
{
    using hosted::rate;
    constexpr int markerHeight = 777;
    // About 40 s in the optimised test build with JUCE's debug checks.
    constexpr int numCases = 60000;

    juce::uint32 interestingValue (juce::Random& random, size_t stateSize)
    {
        const juce::uint32 values[] = { 0u, 1u, 8u, 9u, 16u, 48u, 160u, 176u, 0x7fffffffu, 0x80000000u, 0xffffffffu,
                                        0xfffffff0u, (juce::uint32) stateSize, (juce::uint32) stateSize + 1,
                                        (juce::uint32) stateSize - 1, (juce::uint32) random.nextInt() };
        return values[random.nextInt ((int) std::size (values))];
    }

    void flipBytes (juce::MemoryBlock& block, juce::Random& random, int count, size_t from = 0)
    {
        if (block.getSize() <= from)
            return;
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        for (int i = 0; i < count; ++i)
            bytes[from + (size_t) random.nextInt ((int) (block.getSize() - from))] ^= (juce::uint8) (1 + random.nextInt (255));
    }

    void putField (juce::MemoryBlock& block, juce::Random& random, size_t offset)
    {
        if (offset + 4 > block.getSize())
            return;
        const auto value = interestingValue (random, block.getSize());
        const auto stored = random.nextBool() ? juce::ByteOrder::swapIfLittleEndian (value)
                                              : juce::ByteOrder::swapIfBigEndian (value);
        block.copyFrom (&stored, (int) offset, 4);
    }

    juce::MemoryBlock randomBytes (juce::Random& random, size_t size)
    {
        juce::MemoryBlock block (size);
        for (size_t i = 0; i < size; ++i)
            static_cast<juce::uint8*> (block.getData())[i] = (juce::uint8) random.nextInt (256);
        return block;
    }

    /** One generated state and what kind it is, for the failure message. */
    std::pair<juce::MemoryBlock, const char*> makeCase (juce::Random& random, const juce::MemoryBlock& good, int index)
    {
        using namespace statebytes;

        switch (index % 8)
        {
            case 0:
            {
                const char* prefixes[] = { "VST3", "VstW", "CcnK", "VC2!", "" };
                auto block = concat ({ text (prefixes[random.nextInt (5)]), randomBytes (random, (size_t) random.nextInt (400)) });
                return { block, "random bytes after a prefix" };
            }
            case 1:
            {
                auto block = good;
                flipBytes (block, random, 1 + random.nextInt (8));
                return { block, "a good state with flipped bytes" };
            }
            case 2:
            {
                // A size or offset field of the header, the bank or the plug-in's block.
                auto block = good;
                const size_t fields[] = { 4, 8, 12, bankStart + 4, bankStart + 156, blockStart + 4 };
                putField (block, random, random.nextBool() ? fields[random.nextInt ((int) std::size (fields))]
                                                           : (size_t) random.nextInt ((int) good.getSize()));
                return { block, "a good state with a size field changed" };
            }
            case 3:
            {
                const auto length = (size_t) random.nextInt ((int) good.getSize() + 64);
                auto block = length <= good.getSize() ? slice (good, 0, length)
                                                      : concat ({ good, randomBytes (random, length - good.getSize()) });
                return { block, "a good state cut short or extended" };
            }
            case 4:
            {
                const auto at = random.nextBool() ? 48 : (juce::int64) random.nextInt (200) - 100;
                const auto size = random.nextBool() ? (juce::int64) good.getSize()
                                                    : (juce::int64) (juce::int32) interestingValue (random, good.getSize());
                auto block = presetFile (good, { { random.nextBool() ? "Comp" : "Cont", at, size } },
                                         random.nextInt (4) == 0 ? (juce::int64) interestingValue (random, good.getSize()) : -1);
                flipBytes (block, random, random.nextInt (3));
                return { block, "a preset file" };
            }
            case 5:
            {
                auto block = withLongerHeader (good, random.nextInt (10));
                flipBytes (block, random, random.nextInt (3));
                return { block, "a longer header" };
            }
            case 6:
            {
                // JUCE's private data and its size field.
                auto block = good;
                const auto start = privateDataRange (good).first;
                if (random.nextBool())
                    flipBytes (block, random, 1 + random.nextInt (4), start);
                else
                    putField (block, random, good.getSize() - tagSize - 8 + (size_t) random.nextInt (5));
                return { block, "damaged private data" };
            }
            default:
            {
                // The bank record alone ("CcnK") or the plug-in's block alone ("VC2!").
                auto block = random.nextBool() ? slice (good, bankStart, good.getSize() - bankStart)
                                               : slice (good, blockStart, good.getSize() - blockStart);
                flipBytes (block, random, random.nextInt (4));
                return { block, "a bank or block without its header" };
            }
        }
    }
}

TEST (StateFuzz, NoStateCrashesAndARefusedOneChangesNothing)
{
    auto source = hosted::create (rate);
    auto target = hosted::create (rate);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    // What the mutations start from: a state with values and bypass unlike the target's.
    hosted::set (*source, "Mixer", 0.5f);
    hosted::set (*source, "Pitch Range", 0.2f);
    source->getBypassParameter()->setValue (1.0f);
    hosted::settle (*source, rate);
    const auto good = hosted::componentState (*source);

    auto targetXml = statebytes::pluginXml (hosted::componentState (*target));
    ASSERT_NE (targetXml, nullptr);
    targetXml->setAttribute ("uiHeight", markerHeight);
    const auto baseline = statebytes::withPluginXml (hosted::componentState (*target), *targetXml);
    statebytes::restore (*target, baseline);
    const auto baselineNow = hosted::componentState (*target);
    ASSERT_EQ (statebytes::uiHeightIn (baselineNow), markerHeight);
    const bool bypassBefore = target->getBypassParameter()->getValue() >= 0.5f;

    juce::Random random (20261214);
    int accepted = 0, refused = 0;

    for (int i = 0; i < numCases; ++i)
    {
        const auto [bytes, kind] = makeCase (random, good, i);
        statebytes::restore (*target, bytes);
        const auto after = hosted::componentState (*target);

        if (statebytes::uiHeightIn (after) == markerHeight)
        {
            ++refused;
            ASSERT_EQ (after, baselineNow) << "case " << i << ", " << kind << ", refused but changed the state";
            ASSERT_EQ (target->getBypassParameter()->getValue() >= 0.5f, bypassBefore)
                << "case " << i << ", " << kind << ", refused but changed bypass";
        }
        else
        {
            ++accepted;
            statebytes::restore (*target, baseline);
            ASSERT_EQ (hosted::componentState (*target), baselineNow) << "case " << i << ": the baseline did not come back";
        }

        if (i % 500 == 0)
            hosted::pump (1);
    }

    std::cout << numCases << " states: " << accepted << " taken, " << refused << " refused" << std::endl;
    // Both outcomes must occur, or the mutations miss one side of the check.
    EXPECT_GT (accepted, numCases / 50);
    EXPECT_GT (refused, numCases / 2);
}
