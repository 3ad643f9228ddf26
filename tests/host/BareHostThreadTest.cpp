// Every call the module makes on its host comes on the host's own thread, with
// nothing of the plug-in's held: inside a call the host made, as that call
// ends, or on the host's run loop while a view has lent it. Hosts record
// automation and rebuild their mixer inside those calls with no lock of their
// own, and may call back into the plug-in from them: replace the handler,
// terminate the controller. What the audio thread changes reaches the host
// through the process call's output changes alone.

#include "BareVst3Host.h"
#include "FakePointer.h"
#include "HostedPlugin.h"
#include "PanelLayout.h"
#include "StateBytes.h"
#include "Vst3Hosting.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>

using namespace Steinberg;

namespace hostthreads
{
    using hosted::rate;
    using Kind = bare::ComponentHandler::Kind;
    using Calls = std::vector<bare::ComponentHandler::Call>;

    constexpr int block = 512;
    constexpr double rangeBefore = 0.6, rangeAfter = 0.8;
    // +5 semitones at the first range, and the same shift at the second.
    constexpr double wheelBefore = 0.9166667, wheelAfter = 0.7083334;

    struct Shifted
    {
        std::unique_ptr<bare::Instance> instance;
        Vst::ParamID range = Vst::kNoParamId, wheel = Vst::kNoParamId;
    };

    /** A started instance with its pitch wheel at +5 semitones and the range at
        rangeBefore, as the host set them; its handler's record cleared. */
    Shifted startShifted()
    {
        Shifted s;
        s.instance = bare::Instance::create();
        if (s.instance == nullptr || s.instance->setup (rate, block) != kResultTrue || ! s.instance->start())
            return {};

        s.range = s.instance->parameterID ("Pitch Range");
        s.wheel = s.instance->parameterID ("Pitch");
        s.instance->controller().setParamNormalized (s.range, rangeBefore);
        s.instance->controller().setParamNormalized (s.wheel, wheelBefore);
        s.instance->handler().clear();
        return s;
    }

    /** Process calls on a thread of their own, as a host's audio thread makes
        them, the first carrying these changes; the wheel's last value among the
        output changes, if the plug-in told one. */
    std::optional<double> processOnAudioThread (bare::Instance& instance, Vst::ParamID wheel,
                                                std::vector<std::pair<Vst::ParamID, double>> changes, int blocks = 4)
    {
        std::optional<double> told;
        std::thread audio ([&]
        {
            bare::ParameterChanges first (std::move (changes)), none ({});
            juce::AudioBuffer<float> silence (2, block);

            for (int i = 0; i < blocks; ++i)
            {
                bare::OutputChanges out;
                silence.clear();
                if (! instance.process (silence, silence, i == 0 ? &first : &none, &out))
                    return;
                if (const auto value = out.lastValueOf (wheel))
                    told = value;
            }
        });
        audio.join();
        return told;
    }

    Calls callsOf (const Calls& calls, Vst::ParamID id)
    {
        Calls result;
        for (const auto& call : calls)
            if (call.id == id && call.kind != Kind::restart)
                result.push_back (call);
        return result;
    }

    /** Whether the calls are the one edit, begin, perform and end, of this value. */
    bool isOneEdit (const Calls& calls, double value)
    {
        return calls.size() == 3 && calls[0].kind == Kind::begin && calls[1].kind == Kind::perform
            && std::abs (calls[1].value - value) < 1e-6 && calls[2].kind == Kind::end;
    }

    bool hasRestart (const Calls& calls, int32 flag)
    {
        return std::any_of (calls.begin(), calls.end(), [&] (const auto& call)
                            { return call.kind == Kind::restart && ((int32) call.value & flag) != 0; });
    }

    /** Calls not made on the given thread, as text for a failure message; empty when there are none. */
    std::string madeElsewhere (const Calls& calls, std::thread::id thread)
    {
        std::string out;
        for (const auto& call : calls)
            if (call.thread != thread)
                out += " kind " + std::to_string ((int) call.kind) + " of parameter " + std::to_string (call.id) + ";";
        return out;
    }

    /** Hands bytes to the component and the controller as a host restoring a project does. */
    void loadState (bare::Instance& instance, const juce::MemoryBlock& bytes)
    {
        bare::Stream forComponent, forController;
        forComponent.bytes = forController.bytes = bytes;
        EXPECT_EQ (instance.component().setState (&forComponent), kResultTrue);
        instance.controller().setComponentState (&forController);
    }

    /** Waits for a future a thread of the test's fulfils; a host deadlocked for good ends the run. */
    template <typename Future>
    void awaitOrEnd (Future& future, const char* what)
    {
        if (future.wait_for (std::chrono::seconds (20)) == std::future_status::ready)
            return;

        std::cerr << "[  FAILED  ] " << what << " has not returned after 20 s: the host is deadlocked" << std::endl;
        std::_Exit (1);
    }
}

using namespace hostthreads;

TEST (HostThreads, EveryReportComesOnTheThreadOfTheHostsCallAndBeforeItReturns)
{
    auto s = startShifted();
    ASSERT_NE (s.instance, nullptr);
    auto& instance = *s.instance;
    auto& controller = instance.controller();
    auto& handler = instance.handler();
    const auto hostThread = std::this_thread::get_id();

    {
        SCOPED_TRACE ("a range set by the host's control");
        ASSERT_EQ (controller.setParamNormalized (s.range, rangeAfter), kResultTrue);
        // Told before the call returned: nothing waits for another thread.
        const auto calls = handler.calls();
        EXPECT_TRUE (isOneEdit (callsOf (calls, s.wheel), wheelAfter)) << "the rescaled wheel is not one edit";
        EXPECT_TRUE (callsOf (calls, s.range).empty()) << "the host's own value came back to it";
        EXPECT_NEAR (controller.getParamNormalized (s.wheel), wheelAfter, 1e-6);
        EXPECT_EQ (madeElsewhere (calls, hostThread), "");
    }

    {
        SCOPED_TRACE ("a range automated in process on the audio thread");
        handler.clear();
        const auto told = processOnAudioThread (instance, s.wheel, { { s.range, rangeBefore } });
        ASSERT_TRUE (told.has_value()) << "the output changes do not carry the rescaled wheel";
        EXPECT_NEAR (*told, wheelBefore, 1e-6);
        // The host forwards the output change to the controller, as hosts do.
        ASSERT_EQ (controller.setParamNormalized (s.wheel, *told), kResultTrue);

        // Nothing reaches the handler of it, then or later, from any thread.
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        EXPECT_TRUE (handler.calls().empty()) << handler.calls().size() << " calls";
    }

    const auto saved = instance.componentState();
    ASSERT_GT (saved.getSize(), 0u);

    {
        SCOPED_TRACE ("a state load");
        ASSERT_EQ (controller.setParamNormalized (s.range, rangeAfter), kResultTrue);
        handler.clear();
        loadState (instance, saved);
        EXPECT_TRUE (hasRestart (handler.calls(), Vst::kParamValuesChanged));
        EXPECT_NEAR (controller.getParamNormalized (s.range), rangeBefore, 1e-6);
        EXPECT_EQ (madeElsewhere (handler.calls(), hostThread), "");
    }

    {
        SCOPED_TRACE ("setupProcessing at another rate band");
        handler.clear();
        ASSERT_EQ (instance.processor().setProcessing (false), kResultOk);
        ASSERT_EQ (instance.component().setActive (false), kResultOk);
        ASSERT_EQ (instance.setup (96000.0, block), kResultTrue);
        ASSERT_EQ (instance.component().setActive (true), kResultOk);
        ASSERT_EQ (instance.processor().setProcessing (true), kResultOk);
        EXPECT_EQ (instance.processor().getLatencySamples(), 4096u);
        EXPECT_TRUE (hasRestart (handler.calls(), Vst::kLatencyChanged));
    }

    // Nothing arrives later on its own either.
    const auto before = handler.calls().size();
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    const auto calls = handler.calls();
    EXPECT_EQ (calls.size(), before);
    EXPECT_EQ (madeElsewhere (calls, hostThread), "");
}

TEST (HostThreads, WithAViewOpenTheHostIsCalledOnItsRunLoop)
{
    if (! hosted::haveDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    auto s = startShifted();
    ASSERT_NE (s.instance, nullptr);
    auto& instance = *s.instance;
    auto& controller = instance.controller();
    auto& handler = instance.handler();
    const auto hostThread = std::this_thread::get_id();

    // The host's window, in which the view is embedded: in a corner of the
    // screen where the other tests' windows, which open at its origin, never reach.
    juce::Component window;
    window.setBounds (1400, 500, 500, 560);
    window.addToDesktop (0);
    window.setVisible (true);
    hosting::pump (100);   // the host's own loop shows its window

    bare::Frame frame;
    auto view = owned (controller.createView (Vst::ViewType::kEditor));
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->setFrame (&frame), kResultTrue);
    ASSERT_EQ (view->attached (window.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
    frame.pump (300);

    {
        SCOPED_TRACE ("a knob dragged in the editor");
        const auto gravity = instance.parameterID ("Pitch Gravity");
        const auto area = embeddedWindowOnScreen (window.getWindowHandle());
        ASSERT_TRUE (area.has_value()) << "no view in the host's window";

        // The panel's design pixels: the editor shows the main wheel's half, 578 high.
        const auto scale = (float) area->getHeight() / 578.0f;
        const auto knob = PanelLayout::mainGravityKnob;
        const auto centre = area->getPosition()
                          + juce::Point<float> ((float) knob.x + (float) knob.width / 2.0f,
                                                (float) knob.y + (float) knob.height / 2.0f).transformedBy (juce::AffineTransform::scale (scale)).roundToInt();

        handler.clear();
        ASSERT_TRUE (dragPointer (centre, centre - juce::Point<int> (0, 60), 6, [&] { frame.pump (30); }))
            << "the display cannot fake a pointer";
        frame.pump (200);

        // The editor's gesture, whole and on the host's thread, with the value the knob took.
        const auto calls = callsOf (handler.calls(), gravity);
        ASSERT_GE (calls.size(), 3u) << "the editor's edit never reached the host";
        EXPECT_EQ (calls.front().kind, Kind::begin);
        EXPECT_EQ (calls.back().kind, Kind::end);
        EXPECT_EQ (calls[calls.size() - 2].kind, Kind::perform);
        EXPECT_GT (calls[calls.size() - 2].value, 0.5);
        EXPECT_EQ (calls[calls.size() - 2].value, controller.getParamNormalized (gravity));
    }

    {
        SCOPED_TRACE ("a range set by the host's control, the view open");
        EXPECT_EQ (madeElsewhere (handler.calls(), hostThread), "");
        handler.clear();
        ASSERT_EQ (controller.setParamNormalized (s.range, rangeAfter), kResultTrue);
        EXPECT_TRUE (isOneEdit (callsOf (handler.calls(), s.wheel), wheelAfter));
    }

    {
        SCOPED_TRACE ("a state of another editor height");
        auto xml = statebytes::pluginXml (instance.componentState());
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("uiHeight", 700);
        const auto resizesBefore = frame.resizes();
        loadState (instance, statebytes::withPluginXml (instance.componentState(), *xml));
        frame.pump (100);
        EXPECT_GT (frame.resizes(), resizesBefore) << "the view never asked to be resized";
    }

    ASSERT_EQ (view->removed(), kResultTrue);
    view = nullptr;

    {
        SCOPED_TRACE ("a range set by the host's control, the view closed");
        EXPECT_EQ (madeElsewhere (handler.calls(), hostThread), "");
        handler.clear();
        ASSERT_EQ (controller.setParamNormalized (s.range, rangeBefore), kResultTrue);
        EXPECT_TRUE (isOneEdit (callsOf (handler.calls(), s.wheel), wheelBefore));
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
    }

    EXPECT_EQ (madeElsewhere (handler.calls(), hostThread), "");
    for (const auto thread : frame.callers())
        EXPECT_EQ (thread, hostThread) << "the frame was called from a thread not the host's";
}

TEST (HostThreads, AHostThatLocksOrTerminatesInsideAnEditNeitherHangsNorCrashes)
{
    {
        SCOPED_TRACE ("another host thread terminates under the lock the edit waits for");
        auto s = startShifted();
        ASSERT_NE (s.instance, nullptr);
        auto& controller = s.instance->controller();

        std::mutex hostLock;
        std::promise<void> lockHeld, insideEdit;
        std::atomic<bool> signalled { false };
        s.instance->handler().whileCalled = [&] (const bare::ComponentHandler::Call& call)
        {
            if (call.kind != Kind::perform)
                return;
            if (! signalled.exchange (true))
                insideEdit.set_value();
            // The host records the automation under its lock.
            const std::lock_guard<std::mutex> recording { hostLock };
        };

        auto terminating = std::async (std::launch::async, [&]
        {
            const std::lock_guard<std::mutex> held { hostLock };
            lockHeld.set_value();
            insideEdit.get_future().wait();
            return controller.terminate();
        });

        lockHeld.get_future().wait();
        auto setting = std::async (std::launch::async, [&] { return controller.setParamNormalized (s.range, rangeAfter); });

        awaitOrEnd (terminating, "terminate()");
        awaitOrEnd (setting, "setParamNormalized");
        EXPECT_EQ (terminating.get(), kResultOk);
        setting.get();
        s.instance->handler().whileCalled = nullptr;
    }

    {
        SCOPED_TRACE ("the host terminates from inside the edit");
        auto s = startShifted();
        ASSERT_NE (s.instance, nullptr);
        auto& controller = s.instance->controller();
        auto& handler = s.instance->handler();

        s.instance->handler().whileCalled = [&] (const bare::ComponentHandler::Call& call)
        {
            if (call.kind == Kind::perform)
                controller.terminate();
        };

        auto setting = std::async (std::launch::async, [&] { return controller.setParamNormalized (s.range, rangeAfter); });
        awaitOrEnd (setting, "setParamNormalized with terminate() inside its edit");
        setting.get();
        handler.whileCalled = nullptr;

        // The edit under way was the last call: no end for it, nothing after it.
        const auto calls = handler.calls();
        ASSERT_FALSE (calls.empty());
        EXPECT_EQ (calls.back().kind, Kind::perform);
        controller.setParamNormalized (s.range, rangeBefore);
        EXPECT_EQ (handler.calls().size(), calls.size());
    }
}

TEST (HostThreads, AReplacedHandlerHearsNothingMoreAndTheNewOneWholeEdits)
{
    {
        SCOPED_TRACE ("the handler replaced from inside the first call of an edit");
        for (const bool byNull : { false, true })
        {
            SCOPED_TRACE (byNull ? "by none" : "by another");
            auto s = startShifted();
            ASSERT_NE (s.instance, nullptr);
            auto& controller = s.instance->controller();
            auto& first = s.instance->handler();
            bare::ComponentHandler second;

            bool replaced = false;
            first.whileCalled = [&] (const bare::ComponentHandler::Call&)
            {
                if (! std::exchange (replaced, true))
                    controller.setComponentHandler (byNull ? nullptr : &second);
            };

            ASSERT_EQ (controller.setParamNormalized (s.range, rangeAfter), kResultTrue);
            const auto told = first.calls();
            ASSERT_EQ (told.size(), 1u) << "the replaced handler heard more after it was replaced";
            EXPECT_EQ (told[0].kind, Kind::begin);

            // The new handler hears the whole edit, not its middle.
            if (! byNull)
                EXPECT_TRUE (isOneEdit (callsOf (second.calls(), s.wheel), wheelAfter));

            controller.setComponentHandler (nullptr);
        }
    }

    {
        SCOPED_TRACE ("handlers replaced while the audio thread automates the range");
        auto s = startShifted();
        ASSERT_NE (s.instance, nullptr);
        auto& controller = s.instance->controller();
        const auto hostThread = std::this_thread::get_id();

        constexpr int swaps = 150;
        std::vector<std::unique_ptr<bare::ComponentHandler>> handlers;
        std::vector<size_t> heardWhenReplaced;
        for (int i = 0; i <= swaps; ++i)
            handlers.push_back (std::make_unique<bare::ComponentHandler>());
        controller.setComponentHandler (handlers[0].get());

        std::atomic<bool> running { true };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> silence (2, block);
            for (int i = 0; running; ++i)
            {
                bare::ParameterChanges changes ({ { s.range, i % 2 == 0 ? rangeAfter : rangeBefore } });
                bare::OutputChanges out;
                silence.clear();
                s.instance->process (silence, silence, &changes, &out);
            }
        });

        for (int i = 0; i < swaps; ++i)
        {
            controller.setParamNormalized (s.range, i % 2 == 0 ? rangeAfter : rangeBefore);
            controller.setComponentHandler (handlers[(size_t) i + 1].get());
            heardWhenReplaced.push_back (handlers[(size_t) i]->calls().size());
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        running = false;
        audio.join();
        controller.setComponentHandler (nullptr);

        for (int i = 0; i < swaps; ++i)
        {
            SCOPED_TRACE ("handler " + std::to_string (i));
            const auto calls = handlers[(size_t) i]->calls();
            EXPECT_EQ (calls.size(), heardWhenReplaced[(size_t) i]) << "called after it was replaced";
            EXPECT_EQ (madeElsewhere (calls, hostThread), "");

            // Whole edits only, each begun and ended with the same handler.
            for (size_t c = 0; c < calls.size(); c += 3)
                EXPECT_TRUE (c + 2 < calls.size() && calls[c].kind == Kind::begin && calls[c + 1].kind == Kind::perform
                             && calls[c + 2].kind == Kind::end && calls[c].id == calls[c + 2].id)
                    << "call " << c;
        }
    }
}

TEST (HostThreads, NothingReachesTheHostAfterTerminate)
{
    auto s = startShifted();
    ASSERT_NE (s.instance, nullptr);
    auto& instance = *s.instance;
    auto& controller = instance.controller();
    auto& handler = instance.handler();
    const auto bypass = instance.parameterID ("Bypass");
    ASSERT_NE (bypass, Vst::kNoParamId);

    ASSERT_EQ (controller.setParamNormalized (s.range, rangeAfter), kResultTrue);
    const auto saved = instance.componentState();
    ASSERT_EQ (controller.terminate(), kResultOk);
    handler.clear();

    // A careless host goes on with the component and the controller it ended.
    controller.setParamNormalized (s.range, rangeBefore);
    bare::Stream stream;
    stream.bytes = saved;
    instance.component().setState (&stream);
    processOnAudioThread (instance, s.wheel, { { s.range, rangeBefore }, { bypass, 1.0 } });
    instance.processor().setProcessing (false);
    instance.component().setActive (false);
    instance.setup (96000.0, block);
    instance.component().setActive (true);
    instance.processor().setProcessing (true);
    std::this_thread::sleep_for (std::chrono::milliseconds (150));

    EXPECT_TRUE (handler.calls().empty()) << handler.calls().size() << " calls reached the host";
}
