#pragma once

#include "HartleyTransform.h"

/** The transform as first written: plain scalar loops over the transform's own swap list and
    twiddle table, one butterfly at a time. The tests hold the optimised transform to these
    results bit for bit; nothing in the plug-in links this. */
namespace oracle
{
    void transformInPlace (const HartleyTransform& t, float* x);
    void forward (const HartleyTransform& t, float* x);
    void inverse (const HartleyTransform& t, float* x);
}
