// Counts every heap allocation made on the test's own thread while the
// counter is armed: global operator new in all its forms, and malloc, calloc
// and realloc themselves, which this executable takes over from the C library.
#include "ProcessorFixture.h"
#include <cstdlib>
#include <new>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local bool armed = false;
    thread_local long allocations = 0;

    void note() noexcept
    {
        if (armed)
            ++allocations;
    }

    void* allocate (size_t size)
    {
        note();
        if (void* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    struct AllocationCounter
    {
        AllocationCounter() { allocations = 0; armed = true; }
        ~AllocationCounter() { armed = false; }
        long count() const { return allocations; }
    };
}

extern "C"
{
    void* malloc (size_t size) noexcept { note(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size) noexcept { note(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t size) noexcept { note(); return __libc_realloc (p, size); }
    void free (void* p) noexcept { __libc_free (p); }
}

void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }

using AllocationTest = ProcessorFixture;

TEST_F (AllocationTest, TheCounterSeesAllocations)
{
    AllocationCounter counter;
    auto* p = new int (3);
    void* q = std::malloc (16);
    juce::String text ("a string long enough for the heap, well past any small buffer");
    delete p;
    std::free (q);
    EXPECT_GE (counter.count(), 3);
}

TEST_F (AllocationTest, AudioCallbacksAllocateNothing)
{
    using juce::MidiMessage;

    for (const bool single : { true, false })
    {
        for (const int channels : { 2, 1 })
        {
            SCOPED_TRACE (::testing::Message() << (single ? "single" : "multi") << " mode, " << channels << " channels");
            processor = std::make_unique<MarrowtideAudioProcessor>();
            setPlain ("midiOptions", single ? 1.0f : 0.0f);
            setPlain ("toggleSize", 1.0f);
            setPlain ("timbWheelPar", 0.6f);
            prepare (44100.0, channels);
            processor->pitchBendSnap = 12.0;

            juce::AudioBuffer<float> buffer (channels, 512);
            const auto signal = noise (512, 5);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            long allocationsInBlocks = 0;
            for (int blockIndex = 0; blockIndex < 24; ++blockIndex)
            {
                for (int c = 0; c < channels; ++c)
                    buffer.copyFrom (c, 0, signal.data(), 512);

                midi.clear();
                const int note = 48 + blockIndex % 12;
                midi.addEvent (MidiMessage::noteOn (1, note, (juce::uint8) 100), 3);
                midi.addEvent (MidiMessage::pitchWheel (1, 700 * blockIndex), 100);
                if (blockIndex >= 2)
                    midi.addEvent (MidiMessage::noteOff (1, note - 2), 200);

                AllocationCounter counter;
                if (blockIndex % 8 == 7)
                    processor->processBlockBypassed (buffer, midi);
                else
                    processor->processBlock (buffer, midi);
                allocationsInBlocks += counter.count();
            }

            EXPECT_EQ (allocationsInBlocks, 0);
            EXPECT_EQ (processor->midiActivity.load(), 1.0f);  // the MIDI did arrive
        }
    }
}

TEST_F (AllocationTest, ParameterChangesDeliveredInsideProcessCallsAllocateNothing)
{
    // A VST3 host hands parameter changes over inside its process call, so the
    // listeners they reach run on the audio thread, range changes included.
    prepare (44100.0);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto signal = noise (256, 9);
    const auto parameters = processor->getParameters();

    long allocations = 0;
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < parameters.size(); ++i)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal.data(), 256);

            const float value = (float) ((i * 7 + round * 4) % 11) / 10.0f;
            AllocationCounter counter;
            parameters[i]->setValueNotifyingHost (value);
            processor->processBlock (buffer, midi);
            allocations += counter.count();
        }
    }

    EXPECT_EQ (allocations, 0);
    // The range changes did reach the wheel (its last one away from the default).
    EXPECT_EQ ((double) processor->wheels[0].range, 24.0);
}
