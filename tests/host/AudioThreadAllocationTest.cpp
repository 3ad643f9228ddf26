// The built module, driven by a demanding host, allocates nothing on the audio
// thread. This executable takes malloc, calloc, realloc and every form of
// operator new over from the C and C++ libraries and exports them, so that the
// module's own calls (it is loaded with dlopen) resolve to them too; it counts
// those made on the audio thread while a process call runs with a frame of the
// module on the stack (JUCE's hosting code in this executable is the test's, not
// the product's), keeping the stacks of the first ones.
//
// It replaces the allocator for the whole process, which sanitizer builds do
// themselves: it is left out of those (MARROWTIDE_HOST_ALLOCATION_TEST).

#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <iostream>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <execinfo.h>
#include <new>
#include <thread>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace counter
{
    thread_local bool armed = false;      // on the audio thread, during a process call
    thread_local bool recording = false;  // inside the hook (backtrace may allocate itself)

    // Made inside the module: those with one of its frames on the stack. The
    // host's own (JUCE's hosting code in this executable) are kept apart.
    std::atomic<long> allocations { 0 }, hostAllocations { 0 };
    std::atomic<juce::pointer_sized_uint> moduleStart { 0 }, moduleEnd { 0 };

    struct Record
    {
        const void* caller = nullptr;
        size_t bytes = 0;
        void* frames[32] {};
        int depth = 0;
        long times = 1;
    };

    constexpr int maxRecords = 64;
    Record records[maxRecords];
    std::atomic<int> numRecords { 0 };

    bool sameStack (const Record& a, const Record& b)
    {
        return a.depth == b.depth && std::equal (a.frames, a.frames + a.depth, b.frames);
    }

    void note (const void* caller, size_t bytes) noexcept
    {
        if (! armed || recording)
            return;

        recording = true;
        Record record;
        record.caller = caller;
        record.bytes = bytes;
        record.depth = backtrace (record.frames, 32);

        const auto inModule = std::any_of (record.frames, record.frames + record.depth, [] (void* frame)
        {
            const auto address = (juce::pointer_sized_uint) frame;
            return address >= moduleStart.load() && address < moduleEnd.load();
        });

        if (! inModule)
        {
            ++hostAllocations;
        }
        else
        {
            ++allocations;
            // Each distinct stack once, with how often it came.
            auto* const end = records + numRecords.load();
            if (auto* same = std::find_if (records, end, [&] (const Record& r) { return sameStack (r, record); }); same != end)
                ++same->times;
            else if (numRecords < maxRecords)
                records[numRecords++] = record;
        }

        recording = false;
    }

    /** Where the module's code was loaded: the test looks for its frames. */
    void findModule()
    {
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*)
        {
            if (info->dlpi_name == nullptr || ! juce::String (info->dlpi_name).endsWith ("Marrowtide.so"))
                return 0;

            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
                {
                    moduleStart = (juce::pointer_sized_uint) (info->dlpi_addr + segment.p_vaddr);
                    moduleEnd = moduleStart + (juce::pointer_sized_uint) segment.p_memsz;
                }
            }
            return 1;
        }, nullptr);
    }

    void reset()
    {
        allocations = 0;
        hostAllocations = 0;
        numRecords = 0;
        for (auto& r : records)
            r = {};
    }

    /** Runs f on the current thread with the counter armed. */
    template <typename F>
    void armedDuring (F&& f)
    {
        armed = true;
        f();
        armed = false;
    }

    juce::String fileOf (const void* address)
    {
        Dl_info info {};
        return dladdr (address, &info) != 0 && info.dli_fname != nullptr ? juce::String (info.dli_fname) : juce::String();
    }

    bool isInModule (const void* address)
    {
        return fileOf (address).endsWith ("Marrowtide.so");
    }

    /** The recorded stacks, each distinct one with how often it came, as
        "file +offset function source:line" where addr2line can say. */
    juce::String describe()
    {
        const auto recorded = numRecords.load();
        juce::String text;
        text << allocations.load() << " allocations, " << recorded << " distinct stacks:\n";

        for (int n = 0; n < recorded; ++n)
        {
            text << "  " << (juce::int64) records[n].times << " x " << (juce::int64) records[n].bytes << " bytes:\n";

            for (int f = 2; f < records[n].depth; ++f)
            {
                Dl_info info {};
                if (dladdr (records[n].frames[f], &info) == 0 || info.dli_fname == nullptr)
                    continue;

                const auto offset = (juce::pointer_sized_uint) records[n].frames[f] - (juce::pointer_sized_uint) info.dli_fbase - 1;
                juce::ChildProcess addr2line;
                juce::String where;
                if (addr2line.start (juce::StringArray { "addr2line", "-f", "-C", "-e", info.dli_fname,
                                                         "0x" + juce::String::toHexString ((juce::int64) offset) }))
                    where = addr2line.readAllProcessOutput().replace ("\n", " ").trim();

                text << "    " << juce::File (info.dli_fname).getFileName() << " +0x"
                     << juce::String::toHexString ((juce::int64) offset) << "  " << where << "\n";

                if (where.startsWith ("juce::VST3PluginInstance::processBlock"))
                    break;
            }
        }
        return text;
    }
}

extern "C"
{
    void* malloc (size_t size) noexcept { counter::note (__builtin_return_address (0), size); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size) noexcept { counter::note (__builtin_return_address (0), n * size); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t size) noexcept { counter::note (__builtin_return_address (0), size); return __libc_realloc (p, size); }
}

namespace
{
    void* allocate (size_t size, const void* caller)
    {
        counter::note (caller, size);
        if (void* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (size_t size, std::align_val_t alignment, const void* caller)
    {
        counter::note (caller, size);
        if (void* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (size_t size) { return allocate (size, __builtin_return_address (0)); }
void* operator new[] (size_t size) { return allocate (size, __builtin_return_address (0)); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    counter::note (__builtin_return_address (0), size);
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    counter::note (__builtin_return_address (0), size);
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (size_t size, std::align_val_t a) { return allocateAligned (size, a, __builtin_return_address (0)); }
void* operator new[] (size_t size, std::align_val_t a) { return allocateAligned (size, a, __builtin_return_address (0)); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }

namespace
{
    constexpr double rate = 48000.0;
    constexpr int largestBlock = 4096;

    /** Runs f on a thread of its own, as a host's audio thread, and waits for it
        while the message loop runs (the editor's timers, the state requests). */
    template <typename F>
    void onAudioThread (F&& f)
    {
        std::atomic<bool> done { false };
        std::thread audio ([&] { f(); done = true; });
        while (! done)
            hosted::pump (5);
        audio.join();
    }

    /** Asks the message thread to do something and waits until it has: the
        state calls a host makes between blocks. */
    template <typename F>
    void onMessageThread (F&& f)
    {
        // Shared: the message thread may still be inside signal() when the
        // waiting thread wakes and returns.
        auto finished = std::make_shared<juce::WaitableEvent>();
        juce::MessageManager::callAsync ([&f, finished] { f(); finished->signal(); });
        finished->wait();
    }

    juce::MemoryBlock stateWith (juce::AudioPluginInstance& instance, float midiOption)
    {
        hosted::set (instance, "Toggle MIDI", midiOption);
        hosted::settle (instance, rate, largestBlock);
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }
}

TEST (AudioThreadAllocation, CountsWhatTheModuleAllocates)
{
    // A sysex event is copied into a new message inside the module's event
    // conversion: counted, with a caller inside the module, the counter
    // reaches the module's own calls.
    auto instance = hosted::create (rate, 512);
    ASSERT_NE (instance, nullptr);

    juce::MidiBuffer midi;
    juce::MemoryBlock sysex (200, true);
    static_cast<juce::uint8*> (sysex.getData())[0] = 0xf0;
    static_cast<juce::uint8*> (sysex.getData())[199] = 0xf7;
    midi.addEvent (sysex.getData(), (int) sysex.getSize(), 0);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();

    counter::findModule();
    ASSERT_LT (counter::moduleStart.load(), counter::moduleEnd.load());
    counter::reset();
    onAudioThread ([&] { counter::armedDuring ([&] { instance->processBlock (block, midi); }); });

    ASSERT_GT (counter::allocations.load(), 0);
    const counter::Record* const begin = counter::records;
    const counter::Record* const end = begin + counter::numRecords.load();
    EXPECT_TRUE (std::any_of (begin, end, [] (const counter::Record& r) { return counter::isInModule (r.caller); }))
        << counter::describe();
}

TEST (AudioThreadAllocation, NoneWhileAHostDrivesEverything)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the editor needs an X display: run under scripts/with-display.sh";

    auto instance = hosted::create (rate, largestBlock);
    ASSERT_NE (instance, nullptr);

    // The two MIDI modes come with a restored state (the mode follows the
    // parameter when a state is restored or the plug-in prepared).
    const auto singleMode = stateWith (*instance, 1.0f);
    const auto multiMode = stateWith (*instance, 0.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("Host", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    hosted::pumpUntil ([&] { return editor->isShowing(); });

    auto& parameters = instance->getParameters();
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    const int numAutomated = 16;   // the plug-in's 15 and the bypass
    ASSERT_EQ (parameters[numAutomated - 1], bypass);

    juce::AudioBuffer<float> block (2, largestBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::Random random (48000);

    counter::findModule();
    ASSERT_LT (counter::moduleStart.load(), counter::moduleEnd.load());
    counter::reset();
    long processCalls = 0;

    onAudioThread ([&]
    {
        for (int blockSize : { 1, 32, 512, largestBlock })
        {
            const auto blocksPerSecond = (int) rate / blockSize;
            const auto numBlocks = 10 * blocksPerSecond;   // 10 s of each

            for (int b = 0; b < numBlocks; ++b)
            {
                // Every parameter moves in turn, a few each block; range changes
                // and the size toggle among them. The host hands them over inside
                // the next process call, on this thread.
                for (int k = 0; k < 3; ++k)
                {
                    const auto index = (int) ((processCalls * 3 + k) % (numAutomated - 1));
                    parameters[index]->setValue (random.nextFloat());
                }
                if (b % (blocksPerSecond / 4 + 1) == 0)
                    bypass->setValue (bypass->getValue() < 0.5f ? 1.0f : 0.0f);

                // A state between blocks, from the message thread, switching mode.
                if (b % (blocksPerSecond + 1) == blocksPerSecond / 2)
                {
                    const auto& state = random.nextBool() ? singleMode : multiMode;
                    onMessageThread ([&] { instance->setStateInformation (state.getData(), (int) state.getSize()); });
                }

                midi.clear();
                if (random.nextInt (std::max (1, 64 / blockSize)) == 0)
                {
                    const int note = 36 + random.nextInt (60);
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))),
                                   random.nextInt (blockSize));
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + random.nextInt (60)), random.nextInt (blockSize));
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (0x4000)), random.nextInt (blockSize));
                }

                block.setSize (2, blockSize, false, false, true);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (c, i, 0.3f * std::sin ((float) (processCalls * blockSize + i) * 0.05f));

                counter::armedDuring ([&] { instance->processBlock (block, midi); });
                ++processCalls;
            }
        }
    });

    // The plug-in's editor resizes itself after size changes; JUCE's host side
    // answers each resize of the embedded window with a message that holds a
    // raw pointer to its embedding. Let those arrive and run before closing.
    hosted::pump (500);
    window.clearContentComponent();
    hosted::pump (100);
    editor.reset();
    hosted::pump (50);

    EXPECT_GT (processCalls, 10 * (int) rate);
    EXPECT_EQ (counter::allocations.load(), 0) << counter::describe();
    std::cout << "host side: " << counter::hostAllocations.load() << " allocations in "
              << processCalls << " process calls" << std::endl;
}

int main (int argc, char** argv)
{
    // backtrace loads its unwinder on first use: load it before anything is counted.
    void* frames[4];
    backtrace (frames, 4);

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceRunning;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
