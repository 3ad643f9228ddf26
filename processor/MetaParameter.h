#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A parameter that tells the host it changes other parameters (a range
    change moves its wheel's parameter), so hosts don't record the follow-on
    changes as automation of their own. */
template <typename Base>
struct MetaParameter : public Base
{
    using Base::Base;

    bool isMetaParameter() const override { return true; }
};
