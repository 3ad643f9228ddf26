// The module's interfaces called as a careless or hostile host calls them:
// indices one past the end or negative, values and text far outside what a
// parameter holds, editor sizes and scale factors no screen has. Each once
// threw out of the module, wrote past the host's string, or broke the editor.

#include "BareVst3Host.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <limits>

using namespace Steinberg;

namespace
{
    /** The first MIDI controller stand-in (channel 1, CC 0): a parameter of the SDK's own kind. */
    Vst::ParamID midiControllerParameter (bare::Instance& instance)
    {
        Vst::ParamID id = 0;
        // Asks for bus 0, channel 0, controller 0. A helper that returns a value cannot use
        // ASSERT, so a failed lookup is only recorded, the id stays 0, and the caller carries on
        // with it.
        EXPECT_EQ (instance.midiMapping().getMidiControllerAssignment (0, 0, 0, id), kResultTrue);
        return id;
    }

    /** The first of the plug-in's own parameters. */
    Vst::ParamID pluginParameter (bare::Instance& instance)
    {
        // The info is zeroed first, so if index 0 is refused this returns id 0 and the test goes
        // on with that id.
        Vst::ParameterInfo info {};
        EXPECT_EQ (instance.controller().getParameterInfo (0, info), kResultTrue);
        return info.id;
    }

    // A failed getSize is recorded, and the zeroed rect is returned in its place.
    ViewRect sizeOf (IPlugView& view)
    {
        ViewRect r {};
        EXPECT_EQ (view.getSize (&r), kResultTrue);
        return r;
    }

    // Only the extent is compared, not the position, so an editor at another origin with the same
    // width and height counts as the same size.
    bool sameSize (const ViewRect& a, const ViewRect& b)
    {
        return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
    }

    // A host's rect may span any ints, where right - left overflows one.
    std::string describe (const ViewRect& r)
    {
        // Both differences are taken in int64, so { INT_MIN, INT_MIN, INT_MAX, INT_MAX } prints as
        // "4294967295 x 4294967295" instead of a wrapped int32.
        return std::to_string ((int64) r.right - r.left) + " x " + std::to_string ((int64) r.bottom - r.top);
    }
}

TEST (BareHostEdges, IndicesOutsideTheirRangeAreRefused)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    auto& controller = instance->controller();
    // Valid indices run from 0 to count - 1. The loop below probes one past that, negative values
    // and both int32 extremes.
    const auto count = controller.getParameterCount();
    ASSERT_GT (count, 0);

    // An off-by-one loop over the parameters, and worse.
    for (const int32 index : { count, -1, count + 1, INT_MAX, INT_MIN })
    {
        SCOPED_TRACE (index);
        Vst::ParameterInfo info {};
        // Every out-of-range index must give kResultFalse.
        EXPECT_EQ (controller.getParameterInfo (index, info), kResultFalse);
    }
    Vst::ParameterInfo last {};
    // The control for the loop: the last valid index is still answered, so the boundary sits
    // exactly at count.
    EXPECT_EQ (controller.getParameterInfo (count - 1, last), kResultTrue);

    // Buses and their channels: one stereo input, one stereo output, one MIDI input.
    auto unitInfo = bare::query<Vst::IUnitInfo> (&controller);
    ASSERT_NE (unitInfo, nullptr);
    // Here `there` says whether getUnitByBus should succeed for that media type, direction, bus
    // and channel.
    struct Bus { Vst::MediaType type; Vst::BusDirection dir; int32 index, channel; bool there; };
    // Valid cases: channel 1 of the stereo input (channels 0 and 1) and channel 15 of the event
    // input (16 MIDI channels). Refused cases: a second bus, a negative index, stereo channel 2 or
    // -1, event channel 16, an event output, and media type 7, which is no media type.
    const Bus buses[] = {
        { Vst::kAudio, Vst::kInput, 0, 1, true },     { Vst::kEvent, Vst::kInput, 0, 15, true },
        { Vst::kAudio, Vst::kInput, 1, 0, false },    { Vst::kAudio, Vst::kOutput, -1, 0, false },
        { Vst::kAudio, Vst::kInput, 0, 2, false },    { Vst::kAudio, Vst::kOutput, 0, -1, false },
        { Vst::kEvent, Vst::kInput, 1, 0, false },    { Vst::kEvent, Vst::kInput, 0, 16, false },
        { Vst::kEvent, Vst::kOutput, 0, 0, false },   { 7, Vst::kInput, 0, 0, false },
    };
    for (const auto& b : buses)
    {
        SCOPED_TRACE (std::to_string (b.type) + " " + std::to_string (b.dir) + " bus " + std::to_string (b.index)
                      + " channel " + std::to_string (b.channel));
        Vst::UnitID unit = 12345;
        // Present buses must answer kResultOk and every other case kResultFalse.
        EXPECT_EQ (unitInfo->getUnitByBus (b.type, b.dir, b.index, b.channel, unit), b.there ? kResultOk : kResultFalse);
    }

    Vst::ParamID id = 12345;
    // The first argument is the bus index. Only bus 0 is mapped, so bus 1 and bus -1 are refused.
    EXPECT_EQ (instance->midiMapping().getMidiControllerAssignment (1, 0, 0, id), kResultFalse);
    EXPECT_EQ (instance->midiMapping().getMidiControllerAssignment (-1, 0, 0, id), kResultFalse);

    // More buses than there are, or a negative count.
    Vst::SpeakerArrangement stereo[2] { Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo };
    // Two input arrangements are refused for the module's one input bus, and a negative output
    // count is refused too. The matching 1-and-1 call on the next lines is the control that shows
    // the refusals come from the counts.
    EXPECT_EQ (instance->processor().setBusArrangements (stereo, 2, stereo, 1), kResultFalse);
    EXPECT_EQ (instance->processor().setBusArrangements (stereo, 1, stereo, -1), kResultFalse);
    EXPECT_EQ (instance->processor().setBusArrangements (stereo, 1, stereo, 1), kResultTrue);

    // The factory's classes (two: the component and the controller).
    auto& factory = instance->factory();
    // With exactly two classes, index 2 is one past the end.
    ASSERT_EQ (factory.countClasses(), 2);
    auto factory3 = bare::query<IPluginFactory3> (&factory);
    ASSERT_NE (factory3, nullptr);
    for (const int32 index : { 2, -1, INT_MAX })
    {
        SCOPED_TRACE (index);
        PClassInfo info {};
        PClassInfo2 info2 {};
        PClassInfoW infoW {};
        // EXPECT_NE accepts any failure code. Each of the three class-info getters is checked on
        // its own.
        EXPECT_NE (factory.getClassInfo (index, &info), kResultOk);
        EXPECT_NE (factory3->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_NE (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
    }
}

TEST (BareHostEdges, ParameterTextStaysInsideTheHostsStringAndShowsANormalisedValue)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    auto& controller = instance->controller();

    // The host's String128, and after it a canary an overflow would overwrite.
    struct Guarded { Vst::String128 text; Vst::TChar canary[1024]; };
    static constexpr Vst::TChar canaryValue = 0x5a5a;

    // The text is filled with 'x' so that a missing terminator shows up. The lambda returns the
    // text up to the first 0, or all 128 chars if there is none.
    const auto textOf = [&] (Vst::ParamID id, double value, bool& canaryIntact)
    {
        Guarded g;
        std::fill (std::begin (g.text), std::end (g.text), (Vst::TChar) 'x');
        std::fill (std::begin (g.canary), std::end (g.canary), canaryValue);
        const auto result = controller.getParamStringByValue (id, value, g.text);
        canaryIntact = std::all_of (std::begin (g.canary), std::end (g.canary), [] (auto c) { return c == canaryValue; });
        const auto end = std::find (std::begin (g.text), std::end (g.text), (Vst::TChar) 0);
        EXPECT_NE (end, std::end (g.text)) << "no terminator inside the String128";
        EXPECT_EQ (result, kResultTrue);
        return std::u16string (std::begin (g.text), end);
    };

    // One parameter of the SDK's MIDI-controller kind and one of the plug-in's own, because each
    // formats its text through a different path.
    for (const auto id : { midiControllerParameter (*instance), pluginParameter (*instance) })
    {
        SCOPED_TRACE ("parameter " + std::to_string (id));
        bool intact = false;
        // The texts shown at 1.0 and 0.0 are the references. Any value above 1 must read as the
        // 1.0 text, and any value below 0 as the 0.0 text.
        const auto atOne = textOf (id, 1.0, intact);
        const auto atZero = textOf (id, 0.0, intact);

        // shownAs refers to atOne or atZero. Both outlive the cases array.
        struct Case { double value; const std::u16string& shownAs; };
        const Case cases[] = { { 1e300, atOne }, { std::numeric_limits<double>::infinity(), atOne }, { 1.5, atOne },
                               { -1e300, atZero }, { -std::numeric_limits<double>::infinity(), atZero } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.value);
            const auto text = textOf (id, c.value, intact);
            // The canary is checked after every case, not only after the first call.
            EXPECT_TRUE (intact) << "written past the host's String128";
            EXPECT_EQ (text, c.shownAs);
        }
    }
}

TEST (BareHostEdges, TextWithALoneSurrogateIsRefusedNotThrown)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    auto& controller = instance->controller();
    const auto midiController = midiControllerParameter (*instance);

    // This control must parse, so the refusals below come from the surrogates and not from a
    // parser that refuses everything.
    Vst::TChar half[] { 0x30, 0x2e, 0x35, 0 };   // "0.5": the control
    Vst::ParamValue value = -1.0;
    ASSERT_EQ (controller.getParamValueByString (midiController, half, value), kResultTrue);
    EXPECT_DOUBLE_EQ (value, 0.5);

    // A high surrogate (D800 to DBFF) followed by a digit, a low surrogate (DC00 to DFFF) with no
    // high one before it, and a high surrogate as the last unit. None forms a valid UTF-16 pair.
    Vst::TChar loneHigh[] { 0xd800, 0x31, 0 }, loneLow[] { 0x30, 0xdc00, 0 }, trailingHigh[] { 0x31, 0xdbff, 0 };
    for (auto* text : { loneHigh, loneLow, trailingHigh })
    {
        value = -1.0;
        // The MIDI-controller parameter must answer kResultFalse rather than take a partial value.
        EXPECT_EQ (controller.getParamValueByString (midiController, text, value), kResultFalse);

        // The plug-in's own parameters read text through JUCE: no throw either.
        EXPECT_NO_THROW (controller.getParamValueByString (pluginParameter (*instance), text, value));
    }
}

TEST (BareHostEdges, EditorKeepsWithinItsLimitsAndIgnoresScaleFactorsNoScreenHas)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    // owned adopts the reference that createView returns, so the view is released once when the
    // test ends.
    auto view = owned (instance->controller().createView (Vst::ViewType::kEditor));
    ASSERT_NE (view, nullptr);
    auto scaling = bare::query<IPlugViewContentScaleSupport> (view.get());
    ASSERT_NE (scaling, nullptr);

    // The opening size is the reference that every later restore is compared against.
    const auto opened = sizeOf (*view);
    ASSERT_GT (opened.getWidth(), 0);
    ASSERT_GT (opened.getHeight(), 0);

    // Sizes past the editor's limits, a side or both: it takes the size it
    // answers to checkSizeConstraint, far below where its image would overflow.
    for (const auto huge : { ViewRect { 0, 0, 30000, 30000 }, ViewRect { 0, 0, 23000, 400 }, ViewRect { 0, 0, 400, INT_MAX },
                             ViewRect { INT_MIN, INT_MIN, INT_MAX, INT_MAX } })
    {
        SCOPED_TRACE (describe (huge));
        // The requested extent is computed in int64 and clamped to INT_MAX. For { INT_MIN,
        // INT_MIN, INT_MAX, INT_MAX }, 4294967295 becomes 2147483647 per side, placed at the
        // origin.
        ViewRect checked { 0, 0, (int32) std::min<int64> (INT_MAX, (int64) huge.right - huge.left),
                           (int32) std::min<int64> (INT_MAX, (int64) huge.bottom - huge.top) };
        // checkSizeConstraint must accept the request and shrink it to a positive size below 8192
        // on both sides.
        ASSERT_EQ (view->checkSizeConstraint (&checked), kResultTrue);
        EXPECT_GT (checked.getWidth(), 0);
        EXPECT_GT (checked.getHeight(), 0);
        EXPECT_LT (checked.getWidth(), 8192) << describe (checked);
        EXPECT_LT (checked.getHeight(), 8192) << describe (checked);

        auto asked = huge;
        // onSize gets the raw request, not the checked one. The editor must still settle on the
        // size that checkSizeConstraint answered.
        EXPECT_EQ (view->onSize (&asked), kResultTrue);
        // Within a pixel: the editor may round its width from its height itself, later.
        const auto now = sizeOf (*view);
        EXPECT_NEAR (now.getWidth(), checked.getWidth(), 1) << describe (now) << ", checked " << describe (checked);
        EXPECT_NEAR (now.getHeight(), checked.getHeight(), 1) << describe (now) << ", checked " << describe (checked);
    }

    auto back = opened;
    // ASSERT is used because every scale-factor check below compares against the opening size.
    ASSERT_EQ (view->onSize (&back), kResultTrue);
    ASSERT_TRUE (sameSize (sizeOf (*view), opened)) << describe (sizeOf (*view));

    // A factor that is no factor changes nothing; a later real one and the old size restore the editor.
    for (const float factor : { 0.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f, std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (factor);
        // Zero, NaN, negative and infinite factors are each refused, and the size stays unchanged.
        EXPECT_EQ (scaling->setContentScaleFactor (factor), kResultFalse);
        EXPECT_TRUE (sameSize (sizeOf (*view), opened)) << describe (sizeOf (*view));

        // A real factor of 1 and the opening size are set again, so each loop iteration starts
        // from the same editor state.
        EXPECT_EQ (scaling->setContentScaleFactor (1.0f), kResultTrue);
        auto size = opened;
        EXPECT_EQ (view->onSize (&size), kResultTrue);
        EXPECT_TRUE (sameSize (sizeOf (*view), opened)) << describe (sizeOf (*view));
    }

    // The control: a real factor is taken, and 1 brings the size back.
    EXPECT_EQ (scaling->setContentScaleFactor (2.0f), kResultTrue);
    // The control: factor 2 makes the editor wider, so a refusal above is not just an editor that
    // ignores every factor.
    EXPECT_GT (sizeOf (*view).getWidth(), opened.getWidth());
    EXPECT_EQ (scaling->setContentScaleFactor (1.0f), kResultTrue);
    EXPECT_TRUE (sameSize (sizeOf (*view), opened)) << describe (sizeOf (*view));
}

TEST (BareHostEdges, TextGivesAValueOnlyWhenItIsAFiniteNormalisedOne)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    auto& controller = instance->controller();
    const auto midiController = midiControllerParameter (*instance);
    // Returns kNoParamId when no parameter has that name, which the next line rejects.
    const auto wheel = instance->parameterID ("Pitch");
    ASSERT_NE (wheel, Vst::kNoParamId);

    // Four hundred nines is about 10^400, which is past the largest double, like "1e999".
    const std::u16string digits (400, u'9');
    constexpr double untouched = -7.0;   // what the host's variable held before the call
    struct Case { const char* what; Vst::ParamID id; std::u16string text; bool taken; double value; };
    // Taken values are clamped into 0 to 1: "0x10" parses as 16 and gives 1.0, "-1e30" gives 0.0,
    // and "1e30" on the wheel gives 1.0. Refused text must leave the host's variable at untouched.
    const Case cases[] {
        { "a normalised number", midiController, u"0.25", true, 0.25 },
        { "NaN", midiController, u"nan", false, untouched },
        { "infinity", midiController, u"inf", false, untouched },
        { "a number past a double", midiController, u"1e999", false, untouched },
        { "four hundred digits", midiController, digits, false, untouched },
        { "hex sixteen", midiController, u"0x10", true, 1.0 },
        { "far below zero", midiController, u"-1e30", true, 0.0 },
        { "no number", midiController, u"loud", false, untouched },
        { "NaN on a wheel", wheel, u"nan", false, untouched },
        { "a wheel position", wheel, u"0.25", true, 0.25 },
        { "past the wheel's range", wheel, u"1e30", true, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The interface takes a mutable TChar buffer ending in 0, so the text is copied and
        // terminated.
        std::vector<Vst::TChar> text (c.text.begin(), c.text.end());
        text.push_back (0);
        Vst::ParamValue value = untouched;
        EXPECT_EQ (controller.getParamValueByString (c.id, text.data(), value), c.taken ? kResultTrue : kResultFalse);
        // The comparison is exact, so a refused case that wrote anything into value, even NaN,
        // fails here.
        EXPECT_EQ (value, c.value);
    }
}

TEST (BareHostEdges, ABlockOfAnotherSampleSizeThanSetUpIsNeverReadAsThatOne)
{
    auto instance = bare::Instance::create();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->setup (44100.0, 512), kResultTrue);   // 32-bit, the only size it takes
    ASSERT_TRUE (instance->start());

    constexpr int numSamples = 512;
    // The outputs start as this canary, so a refusal that never touched them can be told apart
    // from one that zeroed them.
    constexpr double canary = 1234.5;
    struct Case { const char* what; int32 sampleSize; bool silenced; };
    // A size that is neither is no type at all: its buffers are left as they are.
    const Case cases[] { { "a 64-bit block", Vst::kSample64, true }, { "an unknown size", 7, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<double> in[2], out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            in[ch].assign (numSamples, 0.0);
            for (int i = 0; i < numSamples; ++i)
                in[ch][(size_t) i] = 0.5 * std::sin (0.06 * i);
            out[ch].assign (numSamples, canary);
        }

        // These are 64-bit channel pointers. For the unknown size, this shows whether the module
        // touches buffers it has no type for.
        double* inputs[] { in[0].data(), in[1].data() };
        double* outputs[] { out[0].data(), out[1].data() };
        Vst::AudioBusBuffers inputBus {}, outputBus {};
        inputBus.numChannels = outputBus.numChannels = 2;
        inputBus.channelBuffers64 = inputs;
        outputBus.channelBuffers64 = outputs;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = c.sampleSize;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        // Both blocks are refused, because neither matches the 32-bit setup.
        EXPECT_EQ (instance->processor().process (data), kResultFalse);

        // The 64-bit outputs must all be zero, and the unknown size must leave every canary in
        // place. ASSERT ends the test at the first wrong sample instead of reporting all 1024.
        for (int ch = 0; ch < 2; ++ch)
            for (const auto sample : out[ch])
                ASSERT_EQ (sample, c.silenced ? 0.0 : canary) << "channel " << ch;
    }

    // The set-up size still processes.
    juce::AudioBuffer<float> block (2, numSamples);
    block.clear();
    // The control: after both refusals, a block of the set-up size still processes.
    EXPECT_EQ (instance->process (block, 1, true), kResultTrue);
}
