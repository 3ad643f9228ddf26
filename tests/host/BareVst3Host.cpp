/*
 * A bare VST3 host that the tests drive directly: it loads the plug-in module, builds its
 * component and controller, connects them, and passes audio and parameter changes through process.
 * ComponentHandler records each begin, perform, end and restart call with the thread it arrived
 * on, and can run a test hook inside the call. Frame plays the host's window and its Linux run
 * loop: it accepts resize requests and the plug-in's file-descriptor and timer registrations, and
 * runs them from pump on the caller's thread. Stream is an in-memory IBStream for state, and
 * Instance owns the module for as long as any part made from it exists.
 */
#include <juce_audio_processors/juce_audio_processors.h>

// Before JUCE's VST3 headers, which undefine the SDK macros its classes are declared with.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter", "-Wextra-semi", "-Wextra")
#undef DEVELOPMENT
#define DEVELOPMENT 0
#include <public.sdk/source/vst/hosting/hostclasses.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "BareVst3Host.h"
#include "HostedPlugin.h"

#include <cstring>
#include <poll.h>

using namespace Steinberg;

namespace bare
{
    std::vector<ComponentHandler::Call> ComponentHandler::calls() const
    {
        // Returns a copy under the lock, so a test can read the record while other threads go on
        // recording.
        const std::lock_guard<std::mutex> guard { lock };
        return recorded;
    }

    void ComponentHandler::clear()
    {
        const std::lock_guard<std::mutex> guard { lock };
        recorded.clear();
    }

    void ComponentHandler::record (Call call)
    {
        // The thread is taken here, inside the plug-in's call, so the tests can compare it with
        // the host's thread.
        call.thread = std::this_thread::get_id();
        {
            const std::lock_guard<std::mutex> guard { lock };
            recorded.push_back (call);
        }

        // The hook runs after the lock is released, so it may read calls(), take a lock of the
        // host's, replace the handler or terminate the controller without deadlocking on this
        // mutex.
        if (whileCalled)
            whileCalled (call);
    }

    tresult ComponentHandler::beginEdit (Vst::ParamID id)                    { record ({ Kind::begin, id, 0.0, {} }); return kResultOk; }
    tresult ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue v) { record ({ Kind::perform, id, v, {} }); return kResultOk; }
    tresult ComponentHandler::endEdit (Vst::ParamID id)                      { record ({ Kind::end, id, 0.0, {} }); return kResultOk; }
    // The flags travel in value as a double; hasRestart casts them back to int32 to test each bit.
    tresult ComponentHandler::restartComponent (int32 flags)                 { record ({ Kind::restart, 0, (double) flags, {} }); return kResultOk; }

    tresult ComponentHandler::queryInterface (const TUID queried, void** object)
    {
        // Answers only IComponentHandler and FUnknown; for anything else the out pointer is
        // cleared and kNoInterface returned.
        if (FUnknownPrivate::iidEqual (queried, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *object = this;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    ParameterChanges::ParameterChanges (std::vector<std::pair<Vst::ParamID, double>> changes)
    {
        // Each pair becomes its own queue, holding one point, so a parameter listed twice appears
        // as two queues.
        for (const auto& [id, value] : changes)
            queues.emplace_back (id, value);
    }

    Vst::IParamValueQueue* ParameterChanges::getParameterData (int32 index)
    {
        // Out-of-range indices, including negative ones, give null rather than failing.
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }

    tresult ParameterChanges::Queue::getPoint (int32 index, int32& offset, Vst::ParamValue& point)
    {
        // Each queue holds exactly one point, at sample offset 0: the value applies from the start
        // of the block.
        if (index != 0)
            return kResultFalse;

        offset = 0;
        point = value;
        return kResultTrue;
    }

    std::optional<double> OutputChanges::lastValueOf (Vst::ParamID id) const
    {
        // Searches the queues in the order the plug-in added them and returns the last point of
        // the first queue with this id that has any points; returns nothing if the plug-in told no
        // value for it.
        for (const auto& queue : queues)
            if (queue.id == id && ! queue.points.empty())
                return queue.points.back().second;
        return std::nullopt;
    }

    Vst::IParamValueQueue* OutputChanges::getParameterData (int32 index)
    {
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* OutputChanges::addParameterData (const Vst::ParamID& id, int32& index)
    {
        // A repeated id returns the existing queue and its index, so the plug-in's points for one
        // parameter gather in one queue.
        for (size_t i = 0; i < queues.size(); ++i)
        {
            if (queues[i].id == id)
            {
                index = (int32) i;
                return &queues[i];
            }
        }

        // The vector never grows here: growing it would move the queues whose pointers the plug-in
        // already holds. Once it is at capacity, a new id gets null.
        if (queues.size() == queues.capacity())
            return nullptr;

        index = (int32) queues.size();
        return &queues.emplace_back (id);
    }

    tresult OutputChanges::Queue::getPoint (int32 index, int32& offset, Vst::ParamValue& value)
    {
        if (index < 0 || index >= (int32) points.size())
            return kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultTrue;
    }

    tresult OutputChanges::Queue::addPoint (int32 offset, Vst::ParamValue value, int32& index)
    {
        // Points are appended in call order; the offset is stored as given and not checked against
        // the block.
        index = (int32) points.size();
        points.emplace_back (offset, value);
        return kResultTrue;
    }

    Frame::~Frame()
    {
        // What the plug-in left registered is let go here, not called again.
        const std::lock_guard<std::mutex> guard { lock };
        // Clearing releases the handler and timer references the plug-in left registered without
        // calling them again.
        fdHandlers.clear();
        timers.clear();
    }

    void Frame::record()
    {
        const std::lock_guard<std::mutex> guard { lock };
        calledFrom.push_back (std::this_thread::get_id());
    }

    std::vector<std::thread::id> Frame::callers() const
    {
        const std::lock_guard<std::mutex> guard { lock };
        return calledFrom;
    }

    int Frame::resizes() const
    {
        const std::lock_guard<std::mutex> guard { lock };
        return resizeCount;
    }

    tresult PLUGIN_API Frame::resizeView (IPlugView* view, ViewRect* newSize)
    {
        // Each IPlugFrame and IRunLoop entry point records its caller's thread, so a test can
        // check that all of them ran on the host's thread.
        record();
        {
            const std::lock_guard<std::mutex> guard { lock };
            ++resizeCount;
        }
        // The host accepts any requested size and passes it straight back to the view's onSize;
        // the count goes up even when the arguments are null.
        return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
    }

    tresult PLUGIN_API Frame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
    {
        record();
        if (handler == nullptr)
            return kInvalidArgument;
        const std::lock_guard<std::mutex> guard { lock };
        // The same handler may be registered for several descriptors; each pair is kept.
        fdHandlers.emplace_back (handler, fd);
        return kResultTrue;
    }

    tresult PLUGIN_API Frame::unregisterEventHandler (Linux::IEventHandler* handler)
    {
        record();
        const std::lock_guard<std::mutex> guard { lock };
        // Unregistering removes every descriptor the handler was registered with.
        fdHandlers.erase (std::remove_if (fdHandlers.begin(), fdHandlers.end(),
                                          [&] (const auto& entry) { return entry.first.get() == handler; }),
                          fdHandlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API Frame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
    {
        record();
        if (handler == nullptr)
            return kInvalidArgument;
        const std::lock_guard<std::mutex> guard { lock };
        // The first firing is due one interval from now; for example, a 50 ms timer registered at
        // counter 1000 is first due at 1050.
        timers.push_back ({ handler, milliseconds, juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds });
        return kResultTrue;
    }

    tresult PLUGIN_API Frame::unregisterTimer (Linux::ITimerHandler* handler)
    {
        record();
        const std::lock_guard<std::mutex> guard { lock };
        timers.erase (std::remove_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler.get() == handler; }),
                      timers.end());
        return kResultTrue;
    }

    // Runs the run loop on the calling thread until the given time has passed; handlers and timers
    // are called only from inside pump, never from a thread of their own.
    void Frame::pump (int milliseconds)
    {
        // The end is absolute, so a turn that overruns is not made up; each turn waits at most 5
        // ms in poll.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
        {
            // The handlers may register and unregister others while they run: each
            // turn works on a copy, and calls only those still registered.
            std::vector<std::pair<IPtr<Linux::IEventHandler>, int>> handlers;
            {
                const std::lock_guard<std::mutex> guard { lock };
                handlers = fdHandlers;
            }

            std::vector<pollfd> fds;
            for (const auto& entry : handlers)
                fds.push_back ({ entry.second, POLLIN, 0 });

            ::poll (fds.data(), (nfds_t) fds.size(), 5);

            for (size_t i = 0; i < fds.size(); ++i)
            {
                // Hang-up and error also wake the handler, so it can notice that its descriptor
                // has closed.
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;

                // A handler unregistered by an earlier handler in this same turn is skipped, even
                // though the copy still holds it.
                bool stillRegistered = false;
                {
                    const std::lock_guard<std::mutex> guard { lock };
                    for (const auto& entry : fdHandlers)
                        stillRegistered |= entry.first == handlers[i].first && entry.second == handlers[i].second;
                }

                if (stillRegistered)
                    handlers[i].first->onFDIsSet (handlers[i].second);
            }

            std::vector<IPtr<Linux::ITimerHandler>> due;
            {
                const std::lock_guard<std::mutex> guard { lock };
                const auto now = juce::Time::getMillisecondCounter();
                for (auto& timer : timers)
                {
                    if (now >= timer.due)
                    {
                        // The next firing is timed from now, not from the old due time: a timer
                        // that fires late, say at 1080 for a 1050 deadline with a 50 ms interval,
                        // is next due at 1130, and fires once rather than catching up.
                        timer.due = now + (juce::uint32) timer.interval;
                        due.push_back (timer.handler);
                    }
                }
            }

            // Timers are called outside the lock, so they may register or unregister others.
            for (auto& handler : due)
                handler->onTimer();
        }
    }

    tresult PLUGIN_API Frame::queryInterface (const TUID queried, void** object)
    {
        if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
            *object = static_cast<IPlugFrame*> (this);
        else if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
            *object = static_cast<Linux::IRunLoop*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }

        // A successful query hands out a reference, as COM rules require of the caller.
        addRef();
        return kResultOk;
    }

    /** The module opened and entered, with its factory; left and closed again last. */
    struct Instance::Module
    {
        juce::DynamicLibrary library;
        IPtr<IPluginFactory> factory;
        bool (*exit)() = nullptr;

        ~Module()
        {
            // The factory is dropped first so no object from the module is held when ModuleExit
            // runs.
            factory = nullptr;
            if (exit != nullptr)
                exit();
        }

        bool open()
        {
            if (! library.open (hosted::moduleFile().getFullPathName()))
                return false;

            using EntryFn = bool (*) (void*);
            using FactoryFn = IPluginFactory* (*)();
            auto entry = reinterpret_cast<EntryFn> (library.getFunction ("ModuleEntry"));
            auto getFactory = reinterpret_cast<FactoryFn> (library.getFunction ("GetPluginFactory"));
            exit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit"));

            // All three entry points are required; exit is cleared on failure so the destructor
            // never calls ModuleExit for a module that was not entered.
            if (entry == nullptr || getFactory == nullptr || exit == nullptr)
            {
                exit = nullptr;
                return false;
            }

            if (! entry (library.getNativeHandle()))
            {
                exit = nullptr;
                return false;
            }

            // GetPluginFactory hands over a reference of its own.
            factory = owned (getFactory());
            return factory != nullptr;
        }

        /** The class ID of the factory's class in this category, if there is one. */
        bool classOf (const char* category, TUID cid) const
        {
            // Returns the first class whose category matches exactly, copying its 16-byte class ID
            // out.
            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                PClassInfo info {};
                if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
                {
                    std::memcpy (cid, info.cid, sizeof (TUID));
                    return true;
                }
            }
            return false;
        }

        template <typename Interface>
        IPtr<Interface> make (const TUID cid) const
        {
            void* object = nullptr;
            if (factory->createInstance (cid, Interface::iid, &object) != kResultOk || object == nullptr)
                return nullptr;
            // createInstance's reference is adopted, so the returned pointer is the object's only
            // owner here.
            return owned (static_cast<Interface*> (object));
        }
    };

    // Returns null if any step fails; a partly built Instance is destroyed on the way out, and its
    // destructor checks each part for null before terminating it.
    std::unique_ptr<Instance> Instance::create()
    {
        std::unique_ptr<Instance> instance (new Instance());
        instance->module = std::make_shared<Module>();

        if (! instance->module->open())
            return nullptr;

        auto& m = *instance->module;
        // The same host context is handed to both component and controller in initialize.
        instance->hostContext = std::make_unique<Vst::HostApplication>();

        TUID componentID {};
        if (! m.classOf (kVstAudioEffectClass, componentID))
            return nullptr;

        instance->componentPart = m.make<Vst::IComponent> (componentID);
        if (instance->componentPart == nullptr
            || instance->componentPart->initialize (instance->hostContext.get()) != kResultOk)
            return nullptr;

        instance->processorPart = query<Vst::IAudioProcessor> (instance->componentPart.get());

        TUID controllerID {};
        if (instance->processorPart == nullptr || instance->componentPart->getControllerClassId (controllerID) != kResultOk)
            return nullptr;

        instance->controllerPart = m.make<Vst::IEditController> (controllerID);
        if (instance->controllerPart == nullptr
            || instance->controllerPart->initialize (instance->hostContext.get()) != kResultOk)
            return nullptr;

        instance->componentHandler = std::make_unique<ComponentHandler>();
        // The handler is set before the two parts are connected, so any report the connection sets
        // off already reaches the record.
        instance->controllerPart->setComponentHandler (instance->componentHandler.get());

        instance->midiMappingPart = query<Vst::IMidiMapping> (instance->controllerPart.get());
        instance->componentConnection = query<Vst::IConnectionPoint> (instance->componentPart.get());
        instance->controllerConnection = query<Vst::IConnectionPoint> (instance->controllerPart.get());

        if (instance->midiMappingPart == nullptr || instance->componentConnection == nullptr
            || instance->controllerConnection == nullptr)
            return nullptr;

        // Each side is connected to the other, in both directions, as the component and controller
        // expect.
        instance->componentConnection->connect (instance->controllerConnection);
        instance->controllerConnection->connect (instance->componentConnection);
        return instance;
    }

    Instance::~Instance()
    {
        // Shuts down in the reverse order of start: processing off, then deactivate, disconnect,
        // and terminate the controller before the component.
        if (processing)
            processorPart->setProcessing (false);
        if (active)
            componentPart->setActive (false);

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }

        if (controllerPart != nullptr)
            controllerPart->terminate();
        if (componentPart != nullptr)
            componentPart->terminate();

        // The parts are released in the body, before the members are destroyed, so every plug-in
        // object is gone while the module is still loaded.
        componentConnection = controllerConnection = nullptr;
        midiMappingPart = nullptr;
        controllerPart = nullptr;
        processorPart = nullptr;
        componentPart = nullptr;
    }

    Vst::ParamID Instance::parameterID (const juce::String& title) const
    {
        // Compares the full title as UTF-16 text, returning the first match, or kNoParamId when no
        // parameter has that title.
        for (int32 i = 0; i < controllerPart->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controllerPart->getParameterInfo (i, info) == kResultTrue
                && juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) == title)
                return info.id;
        }
        return Vst::kNoParamId;
    }

    tresult Instance::arrange (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
    {
        // One input and one output bus arrangement, given by value and passed by address.
        return processorPart->setBusArrangements (&input, 1, &output, 1);
    }

    IPluginFactory& Instance::factory() const noexcept
    {
        return *module->factory;
    }

    juce::MemoryBlock Instance::componentState()
    {
        Stream stream;
        // A failed getState gives an empty block, which the tests reject with a size check.
        if (componentPart->getState (&stream) != kResultOk)
            return {};
        return stream.bytes;
    }

    tresult Instance::setup (double sampleRate, int32 maxBlockSize)
    {
        // Fields in ProcessSetup order: realtime mode, 32-bit samples, the maximum block size,
        // then the sample rate.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };
        return processorPart->setupProcessing (setup);
    }

    bool Instance::start()
    {
        // A host switches on the buses it feeds; the component leaves them off until then.
        componentPart->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        componentPart->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        active = componentPart->setActive (true) == kResultOk;
        // Processing is started only if activation succeeded; the two flags tell the destructor
        // what to undo.
        processing = active && processorPart->setProcessing (true) == kResultOk;
        return processing;
    }

    tresult Instance::process (juce::AudioBuffer<float>& output, int32 numInputs, bool withInputArray)
    {
        // The input is a copy of the output, so the plug-in reads the caller's samples and writes
        // them back in place without aliasing.
        juce::AudioBuffer<float> input (output);

        Vst::AudioBusBuffers inputBus {}, outputBus {};
        inputBus.numChannels = input.getNumChannels();
        inputBus.channelBuffers32 = const_cast<float**> (input.getArrayOfWritePointers());
        outputBus.numChannels = output.getNumChannels();
        outputBus.channelBuffers32 = const_cast<float**> (output.getArrayOfWritePointers());

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = output.getNumSamples();
        // numInputs and whether inputs points at a bus are set independently, so a test can give
        // the plug-in a count with no array behind it.
        data.numInputs = numInputs;
        data.numOutputs = 1;
        data.inputs = withInputArray ? &inputBus : nullptr;
        data.outputs = &outputBus;
        return processorPart->process (data);
    }

    bool Instance::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                            Vst::IParameterChanges* changes, Vst::IParameterChanges* outputChanges)
    {
        // Each bus's channel array ends in one more channel, a guard the plug-in must not touch.
        constexpr float untouched = 1234.5f;
        const int numSamples = output.getNumSamples();
        // The input is copied because the caller's is const and the plug-in may write to its input
        // buffers.
        juce::AudioBuffer<float> inputCopy (input), guards (2, numSamples);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (guards.getWritePointer (c), untouched, numSamples);

        // The array holds the buffer's channels plus one guard pointer beyond numChannels; guard 0
        // sits behind the input, guard 1 behind the output.
        const auto channelArray = [&] (juce::AudioBuffer<float>& buffer, int guard)
        {
            std::vector<float*> channels;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                channels.push_back (buffer.getWritePointer (c));
            channels.push_back (guards.getWritePointer (guard));
            return channels;
        };

        auto inputChannels = channelArray (inputCopy, 0), outputChannels = channelArray (output, 1);
        Vst::AudioBusBuffers inputBus {}, outputBus {};
        inputBus.numChannels = inputCopy.getNumChannels();
        inputBus.channelBuffers32 = inputChannels.data();
        outputBus.numChannels = output.getNumChannels();
        outputBus.channelBuffers32 = outputChannels.data();

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = changes;
        data.outputParameterChanges = outputChanges;

        // Fails if process does not return kResultTrue, or if either guard holds anything but the
        // fill value afterwards.
        if (processorPart->process (data) != kResultTrue)
            return false;

        for (int c = 0; c < 2; ++c)
            if (guards.findMinMax (c, 0, numSamples) != juce::Range<float> (untouched, untouched))
                return false;
        return true;
    }

    tresult PLUGIN_API Stream::queryInterface (const TUID iid, void** obj)
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IBStream::iid))
            *obj = static_cast<IBStream*> (this);
        else if (sizeable && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }

        addRef();
        return kResultOk;
    }

    tresult PLUGIN_API Stream::read (void* buffer, int32 numBytes, int32* numBytesRead)
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        // Once the position reaches failAt, every read fails with nothing read.
        if (position >= failAt)
            return kResultFalse;

        // For example, with 100 bytes, position 90, and failAt and chunk large, 10 bytes are
        // available and a 50-byte request reads 10; a position past the end leaves 0 available.
        const auto available = juce::jmin (bytes.getSize(), failAt) - juce::jmin (position, bytes.getSize());
        const auto count = (int32) juce::jmin ((size_t) juce::jmax (0, juce::jmin (numBytes, chunk)), available);
        if (count > 0)
            std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) count);
        position += (size_t) count;

        if (numBytesRead != nullptr)
            *numBytesRead = overReport > 0 && count > 0 ? (int32) std::min<int64> (INT32_MAX, (int64) numBytes + overReport) : count;
        return kResultOk;
    }

    tresult PLUGIN_API Stream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
    {
        if (numBytes < 0)
            return kInvalidArgument;
        // Writes always append at the end, whatever the position, and leave the position there.
        bytes.append (buffer, (size_t) numBytes);
        position = bytes.getSize();
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API Stream::seek (int64 pos, int32 mode, int64* result)
    {
        // Any mode other than set or current counts from the end. A seek past the end is allowed,
        // and reads there return nothing.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.getSize();
        if (base + pos < 0)
            return kResultFalse;
        position = (size_t) (base + pos);
        if (result != nullptr)
            *result = (int64) position;
        return kResultOk;
    }

    tresult PLUGIN_API Stream::tell (int64* pos)
    {
        if (pos != nullptr)
            *pos = (int64) position;
        return kResultOk;
    }

    tresult PLUGIN_API Stream::getStreamSize (int64& size)
    {
        size = (int64) bytes.getSize();
        return kResultOk;
    }

    tresult PLUGIN_API Stream::setStreamSize (int64 size)
    {
        // A negative size clamps to zero, and bytes added by growing are zero-filled.
        bytes.setSize ((size_t) juce::jmax ((int64) 0, size), true);
        return kResultOk;
    }
}
