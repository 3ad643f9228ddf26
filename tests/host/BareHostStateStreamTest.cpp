// States handed to the component through the kinds of stream a host may offer:
// short reads (which the interface allows), with or without a size, a read
// failing part-way, a stream reporting more bytes than it was asked for, and
// bytes the plug-in refuses. A state is loaded whole or not at all, and the
// answer says which.

#include "BareVst3Host.h"
#include <gtest/gtest.h>

using namespace Steinberg;

namespace
{
    /** An instance whose parameters all sit at `value` (normalised), and its state. */
    struct Prepared
    {
        std::unique_ptr<bare::Instance> instance = bare::Instance::create();
        juce::MemoryBlock state;

        explicit Prepared (double value)
        {
            if (instance == nullptr)
                return;
            auto& controller = instance->controller();
            for (int32 i = 0; i < controller.getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                if (controller.getParameterInfo (i, info) == kResultTrue && (info.flags & Vst::ParameterInfo::kIsReadOnly) == 0)
                    controller.setParamNormalized (info.id, value);
            }
            state = instance->componentState();
        }
    };

    bare::Stream over (const juce::MemoryBlock& bytes, bool sizeable, int32 chunk)
    {
        bare::Stream stream;
        if (! bytes.isEmpty())   // (JUCE's copy of an empty block passes memcpy a null pointer)
            stream.bytes = bytes;
        stream.sizeable = sizeable;
        stream.chunk = chunk;
        return stream;
    }
}

TEST (BareHostStateStreams, ShortReadsAreAppendedAndTheStateIsTaken)
{
    const Prepared source (1.0);
    ASSERT_NE (source.instance, nullptr);
    ASSERT_GT (source.state.getSize(), 200u);

    for (const bool sizeable : { true, false })
    {
        for (const int32 chunk : { 1, 7, 1000, 4096, INT32_MAX })
        {
            SCOPED_TRACE ((sizeable ? "sizeable, reads of " : "unsized, reads of ") + std::to_string (chunk));
            const Prepared target (0.0);
            ASSERT_NE (target.instance, nullptr);
            ASSERT_NE (target.state, source.state);

            auto stream = over (source.state, sizeable, chunk);
            EXPECT_EQ (target.instance->component().setState (&stream), kResultTrue);
            EXPECT_EQ (target.instance->componentState(), source.state);
        }
    }
}

TEST (BareHostStateStreams, FailedOrRefusedLoadsChangeNothingAndSaySo)
{
    const Prepared source (1.0);
    ASSERT_NE (source.instance, nullptr);
    const auto size = source.state.getSize();

    // The plug-in's own block ("VC2!" after the 16-byte header and 160-byte bank
    // record) made unreadable: the wrapper reads its form, the plug-in refuses it.
    auto refused = source.state;
    static_cast<char*> (refused.getData())[176] = 'X';
    juce::MemoryBlock noise (size);
    juce::Random (7).fillBitsRandomly (noise.getData(), noise.getSize());

    struct Case { const char* what; bare::Stream stream; };
    auto failingHalfway = [&] (bool sizeable) { auto s = over (source.state, sizeable, 64); s.failAt = size / 2; return s; };
    auto overReporting = [&] (bool sizeable, int32 chunk, int32 extra)
    {
        auto s = over (source.state, sizeable, chunk);
        s.overReport = extra;
        return s;
    };

    Case cases[] = {
        { "bytes the plug-in refuses",                      over (refused, true, INT32_MAX) },
        { "bytes the plug-in refuses, in short reads",      over (refused, false, 100) },
        { "noise",                                          over (noise, true, INT32_MAX) },
        { "a sized stream failing half-way",                failingHalfway (true) },
        { "a stream reporting a byte more than asked",      overReporting (true, INT32_MAX, 1) },
        { "an unsized stream reporting a byte more",        overReporting (false, INT32_MAX, 1) },
        { "short reads reporting 4000 bytes more",          overReporting (false, 100, 4000) },
        { "an empty stream",                                over ({}, true, INT32_MAX) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Prepared target (0.0);
        ASSERT_NE (target.instance, nullptr);

        EXPECT_EQ (target.instance->component().setState (&c.stream), kResultFalse);
        EXPECT_EQ (target.instance->componentState(), target.state);
    }
}
