#pragma once

#include "VocoderVoice.h"

/** The voice's processFrame as first written (with the loud-input mend): scalar loops with
    masked ring indices, run on a VocoderVoice's own fields and tables. A voice driven only
    through oracle::processFrame is the reference that the optimised processFrame must match
    bit for bit; nothing in the plug-in links this. */
namespace oracle
{
    void processFrame (VocoderVoice& v, const float* input, float* output, int numChannels);
}
