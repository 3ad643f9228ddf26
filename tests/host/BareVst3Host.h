#pragma once

// The built module driven through its VST3 interfaces directly: a host that
// makes the calls JUCE's own hosting never makes or filters out (channels and
// controllers outside MIDI's range, absurd block sizes, bus arrays missing).

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
#include <optional>

namespace Steinberg::Vst { class HostApplication; }

namespace bare
{
    /** The interface the object answers for, with a reference of its own;
        nullptr when there is no object or it does not answer. */
    template <typename Interface, typename From>
    Steinberg::IPtr<Interface> query (From* from)
    {
        void* object = nullptr;
        if (from == nullptr || from->queryInterface (Interface::iid, &object) != Steinberg::kResultOk || object == nullptr)
            return nullptr;
        return Steinberg::owned (static_cast<Interface*> (object));
    }

    /** The host's side of the edit controller: records every call the plug-in
        makes on it, with the thread it makes it from. */
    class ComponentHandler : public Steinberg::Vst::IComponentHandler
    {
    public:
        enum class Kind { begin, perform, end, restart };

        struct Call
        {
            Kind kind;
            Steinberg::Vst::ParamID id;   // 0 for a restart
            double value;                 // the flags for a restart
            std::thread::id thread;
        };

        /** The calls so far, in order. */
        std::vector<Call> calls() const;
        void clear();

        /** What the host does inside each call once it has recorded it (calls back
            into the plug-in, takes a lock of its own); set before the plug-in can call. */
        std::function<void (const Call&)> whileCalled;

        Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
        Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
        Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
        Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
        // Owned by the instance, which outlives every reference the plug-in keeps.
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        void record (Call call);

        mutable std::mutex lock;
        std::vector<Call> recorded;
    };

    /** Parameter changes for one process call: one point per parameter, at the block's start. */
    class ParameterChanges : public Steinberg::Vst::IParameterChanges
    {
    public:
        explicit ParameterChanges (std::vector<std::pair<Steinberg::Vst::ParamID, double>> changes);

        Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override { return nullptr; }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        struct Queue : public Steinberg::Vst::IParamValueQueue
        {
            Queue (Steinberg::Vst::ParamID idIn, double valueIn) : id (idIn), value (valueIn) {}

            Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
            Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
            Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& point) override;
            Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override { return Steinberg::kResultFalse; }

            Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
            Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
            Steinberg::uint32 PLUGIN_API release() override { return 1; }

            Steinberg::Vst::ParamID id;
            double value;
        };

        std::vector<Queue> queues;
    };

    /** The process call's output changes: every point the plug-in adds, by parameter. */
    class OutputChanges : public Steinberg::Vst::IParameterChanges
    {
    public:
        /** The last point added for this parameter, if any was. */
        std::optional<double> lastValueOf (Steinberg::Vst::ParamID id) const;

        Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        struct Queue : public Steinberg::Vst::IParamValueQueue
        {
            explicit Queue (Steinberg::Vst::ParamID idIn) : id (idIn) {}

            Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
            Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
            Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override;
            Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override;

            Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
            Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
            Steinberg::uint32 PLUGIN_API release() override { return 1; }

            Steinberg::Vst::ParamID id;
            std::vector<std::pair<Steinberg::int32, double>> points;
        };

        // Reserved, so that a queue handed out stays where it is while the plug-in adds more.
        std::vector<Queue> queues = [] { std::vector<Queue> q; q.reserve (64); return q; }();
    };

    /** The window a host embeds a view in (Linux): resizes the view as asked and
        lends it the host's run loop, which runs only inside pump(), on the thread
        that calls it. Records the thread of every call the plug-in makes on it. */
    class Frame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
    {
    public:
        ~Frame();

        /** Runs the handlers of the file descriptors that are ready and the timers
            that are due, for about this long; on the calling thread. */
        void pump (int milliseconds);

        /** The threads the plug-in called the frame from, one entry a call. */
        std::vector<std::thread::id> callers() const;
        int resizes() const;

        Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
        Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
        Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
        Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
        Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
        // Lives on the test's stack and outlives the views it frames.
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        struct Timer
        {
            Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
            Steinberg::Linux::TimerInterval interval;
            juce::uint32 due;
        };

        void record();

        mutable std::mutex lock;
        std::vector<std::thread::id> calledFrom;
        int resizeCount = 0;
        std::vector<std::pair<Steinberg::IPtr<Steinberg::Linux::IEventHandler>, int>> fdHandlers;
        std::vector<Timer> timers;
    };

    /** A host's state stream over bytes, read the ways a host's stream may
        answer: at most `chunk` bytes a read (the interface allows short reads),
        telling its size (ISizeableStream) or not, failing once `failAt` bytes
        have been read, or reporting `overReport` bytes more than it was asked
        for (while writing only what it has). Writes append. Lives on the test's
        stack: its reference count is kept but never deletes it. */
    class Stream : public Steinberg::IBStream, public Steinberg::ISizeableStream
    {
    public:
        juce::MemoryBlock bytes;
        bool sizeable = true;
        Steinberg::int32 chunk = std::numeric_limits<Steinberg::int32>::max();
        size_t failAt = std::numeric_limits<size_t>::max();
        Steinberg::int32 overReport = 0;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
        Steinberg::uint32 PLUGIN_API release() override { return --references; }

        Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
        Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
        Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
        Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;
        Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
        Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

    private:
        size_t position = 0;
        Steinberg::uint32 references = 1;
    };

    /** One instance of the module's plug-in: its component (IComponent,
        IAudioProcessor) and edit controller (IEditController, IMidiMapping),
        initialised with a host context and connected to each other, as a host
        sets them up. The module stays loaded while the instance lives. */
    class Instance
    {
    public:
        /** A new instance; nullptr when the module or one of its parts cannot be had. */
        static std::unique_ptr<Instance> create();
        ~Instance();

        Steinberg::Vst::IComponent& component() const noexcept { return *componentPart; }
        Steinberg::Vst::IAudioProcessor& processor() const noexcept { return *processorPart; }
        Steinberg::Vst::IMidiMapping& midiMapping() const noexcept { return *midiMappingPart; }
        Steinberg::Vst::IEditController& controller() const noexcept { return *controllerPart; }
        /** The component handler the controller was given, with what it was told. */
        ComponentHandler& handler() const noexcept { return *componentHandler; }

        /** The ID of the controller's parameter with this title; kNoParamId if there is none. */
        Steinberg::Vst::ParamID parameterID (const juce::String& title) const;

        Steinberg::IPluginFactory& factory() const noexcept;

        /** The component's state as getState writes it; empty when it fails. */
        juce::MemoryBlock componentState();

        /** setupProcessing for 32-bit real-time processing at this rate and maximum block. */
        Steinberg::tresult setup (double sampleRate, Steinberg::int32 maxBlockSize);

        /** Switches on the stereo input and output, activates the component and starts processing. */
        bool start();

        /** setBusArrangements with one input and one output bus of these arrangements;
            before start, as hosts call it. */
        Steinberg::tresult arrange (Steinberg::Vst::SpeakerArrangement input, Steinberg::Vst::SpeakerArrangement output);

        /** One process call on stereo buffers of equal length, in place on
            `output` (which enters holding the input); `inputs` as the host hands them. */
        Steinberg::tresult process (juce::AudioBuffer<float>& output, Steinberg::int32 numInputs, bool withInputArray);

        /** One process call on one input and one output bus holding as many
            channels as these buffers do, whatever the arrangement. False when the
            call failed or the plug-in wrote past the channels the host handed it. */
        bool process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                      Steinberg::Vst::IParameterChanges* changes = nullptr,
                      Steinberg::Vst::IParameterChanges* outputChanges = nullptr);

    private:
        struct Module;
        Instance() = default;

        std::shared_ptr<Module> module;
        /** The controller reaches the component through messages this makes.
            Owned here and outliving the parts, whatever references they keep
            (its count of them is left alone, so it never deletes itself). */
        std::unique_ptr<Steinberg::Vst::HostApplication> hostContext;
        std::unique_ptr<ComponentHandler> componentHandler;
        Steinberg::IPtr<Steinberg::Vst::IComponent> componentPart;
        Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processorPart;
        Steinberg::IPtr<Steinberg::Vst::IEditController> controllerPart;
        Steinberg::IPtr<Steinberg::Vst::IMidiMapping> midiMappingPart;
        Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
        bool active = false, processing = false;
    };
}
