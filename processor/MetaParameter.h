#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <cmath>

/** A parameter that tells the host it changes other parameters (a range
    change moves its wheel's parameter), so hosts don't record the follow-on
    changes as automation of their own.

    It also keeps a NaN out. Every road a value takes into a parameter (the
    host's process queue and its edit controller, a restored state, the
    editor's attachments) ends in setValue, and the range's clamp lets a NaN
    through: the wheels would keep it for good and the saved state would hold
    "nan". The framework keeps setValue to itself but calls valueChanged
    within it, right after the value is stored and before the caller tells
    the listeners; a NaN is put back to the last finite value there, and
    getValue answers with that value even in the moment before. The
    processor's raw values are the value tree's, which reads getValue when
    told rather than the number passed along, so no block and no saved state
    sees it. An infinity never gets this far: the range's clamp makes
    it the nearer end. Putting the plain value back through its normalised
    form is exact for this plug-in's two ranges, 0..1 and 0..5: every plain
    value setValue can store there converts back to itself. */
template <typename Base>
struct MetaParameter : public Base
{
    using Base::Base;

    bool isMetaParameter() const override { return true; }

    /** Never a NaN, also while another thread's NaN is being put back. */
    float getValue() const override
    {
        const float plain = this->get();
        return this->convertTo0to1 (std::isfinite (plain) ? plain : lastFiniteValue.load (std::memory_order_relaxed));
    }

protected:
    void valueChanged (float newPlainValue) override
    {
        if (std::isfinite (newPlainValue))
        {
            lastFiniteValue.store (newPlainValue, std::memory_order_relaxed);
            return;
        }

        // Through the public interface, so the framework's own setValue runs.
        juce::AudioProcessorParameter& parameter = *this;
        parameter.setValue (this->convertTo0to1 (lastFiniteValue.load (std::memory_order_relaxed)));
    }

private:
    // Set by whichever thread sets the parameter; the default until then.
    std::atomic<float> lastFiniteValue { this->get() };
};
