#include "RingBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
    float* allocateSamples (int count)
    {
        auto* p = static_cast<float*> (std::malloc (sizeof (float) * (size_t) count));
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
}

RingBuffer::RingBuffer()
{
    data = allocateSamples (size + 2);
    // Silenced here too, so a tick before the owner's setSize() returns zeros, not heap garbage.
    std::fill (data, data + size + 2, 0.0f);
}

RingBuffer::~RingBuffer()
{
    std::free (data);
}

void RingBuffer::setSize (int n)
{
    // The new block is taken before the old one is given back, so a failed
    // allocation leaves the ring as it was.
    float* fresh = allocateSamples (n + 2);
    std::free (data);
    data = fresh;
    size = n;
    writeIndex = 0;
    clear();
}

void RingBuffer::clear()
{
    // Entry `size` is never ticked, but it is silenced with the rest.
    std::fill (data, data + size + 1, 0.0f);
    lastOutput = 0.0f;
}
