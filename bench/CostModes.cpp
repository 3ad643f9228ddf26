/*
 * Builds the benchmark workloads and the list of named modes that both benchmark drivers look up.
 * Every workload reads the same looped, seeded stereo noise through Input, one frame per step.
 * Voices drives VocoderVoice objects directly. Processor drives the whole plug-in through
 * processBlock in host-sized blocks. The optional FFTW floor and Rubber Band peers act as
 * yardsticks. buildModes fills the list once, with the floor first when FFTW is compiled in, and
 * modes() keeps it in a function-local static so the Mode pointers findMode returns stay valid.
 * Each Mode's make closure creates a fresh workload with its own Input.
 */
#include "CostModes.h"

#include "PluginProcessor.h"
#include "RateBands.h"
#include "VocoderVoice.h"

#include <chrono>
#include <cmath>
#include <random>

#if MARROWTIDE_BENCH_FFTW
 #include <fftw3.h>
#endif
#if MARROWTIDE_BENCH_RUBBERBAND
 #include <rubberband/RubberBandStretcher.h>
#endif

namespace bench
{
namespace
{
    constexpr int fftSize = 2048; // the engine's length up to 48 kHz
    // 48000 / 44100 ≈ 1.088, passed to every VocoderVoice; it is the same value dsp_bench's
    // rateFactorFor gives for N = 2048.
    constexpr float rateFactor = 48000.0f / 44100.0f;

    // One second of stereo noise, looped.
    struct Input
    {
        std::vector<float> channel[2];
        // Shared index into both channels; it wraps at sampleRate, so the noise repeats every
        // 48000 frames.
        int position = 0;

        Input()
        {
            // The fixed seed gives every workload and every run the same sample sequence, so
            // counted costs are repeatable.
            std::mt19937 rng (17u);
            std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
            for (auto& c : channel)
            {
                c.resize ((size_t) sampleRate);
                for (auto& v : c)
                    v = dist (rng);
            }
        }

        void next (float* frame)
        {
            frame[0] = channel[0][(size_t) position];
            frame[1] = channel[1][(size_t) position];
            if (++position == sampleRate)
                position = 0;
        }
    };

    // The engine's ratio of a shift in semitones.
    float ratioOf (float semitones) { return RateBands::ratioForExponent (semitones * RateBands::semitoneExponent); }

    // Voices as the engine runs them: per frame and voice, setRatios then processFrame, summed.
    class Voices : public Workload
    {
    public:
        // Makes one voice per entry of semitones, with its pitch ratio at the same index in pitch.
        Voices (std::vector<float> semitones, float timbreSemitones)
        {
            for (float s : semitones)
            {
                voices.push_back (std::make_unique<VocoderVoice> (fftSize, rateFactor, (float) sampleRate));
                pitch.push_back (ratioOf (s));
            }
            // A timbre shift of 0 becomes exactly 1.0f rather than going through ratioOf, so the
            // "timbre ratio 1" modes use a plain 1.
            timbre = timbreSemitones == 0.0f ? 1.0f : ratioOf (timbreSemitones);
        }

        void run (int frames) override
        {
            for (int t = 0; t < frames; ++t)
            {
                float in[2], sum[2] = { 0.0f, 0.0f };
                input.next (in);
                for (size_t v = 0; v < voices.size(); ++v)
                {
                    float out[2];
                    // setRatios is called before every processFrame, as the engine does, so its
                    // cost is counted even though the ratios never change here.
                    voices[v]->setRatios (pitch[v], timbre);
                    voices[v]->processFrame (in, out, 2);
                    sum[0] += out[0];
                    sum[1] += out[1];
                }
                // Every frame's outputs are folded into the public sink, so the voices' results
                // stay observable.
                sink += sum[0] + sum[1];
            }
        }

        float sink = 0.0f;

    private:
        Input input;
        std::vector<std::unique_ptr<VocoderVoice>> voices;
        std::vector<float> pitch;
        float timbre = 1.0f;
    };

    // Offsets from note 60 in multi mode: -12 sends note 48 and +16 sends note 76. engine-multi8
    // uses the same list as semitone shifts.
    const std::vector<float> multiModeNotes { -12.0f, -7.0f, -5.0f, 0.0f, 4.0f, 7.0f, 12.0f, 16.0f };

    // The whole plug-in through processBlock, as a host drives it.
    class Processor : public Workload
    {
    public:
        // The bus layout and the parameters are set before prepareToPlay. In multi mode the eight
        // note-ons are queued at sample 0 of the first block.
        Processor (int rate, int blockSize, bool multi, std::function<void (double)> costOfBlock = {})
            : block (blockSize), blockCost (std::move (costOfBlock)), buffer (2, blockSize)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            processor.setBusesLayout (layout);
            setParameter ("toggleSize", 1.0f); // both wheels shown: the timbre stage runs
            setParameter ("timbWheelPar", 3.0f / 12.0f + 0.5f); // timbre wheel +3 of its 12 semitones
            // The mode descriptions pair 0 with multi mode and 1 with single mode.
            setParameter ("midiOptions", multi ? 0.0f : 1.0f);
            if (! multi)
                setParameter ("mainWheelPar", 5.0f / 12.0f + 0.5f); // +5 of the 12-semitone range
            // The rate and block size are given to the processor before prepareToPlay, and
            // prepareToPlay gets the same values.
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            if (multi)
                for (float s : multiModeNotes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (int) s, (juce::uint8) 100), 0);
        }

        // Pairs with the prepareToPlay in the constructor.
        ~Processor() override { processor.releaseResources(); }

        void run (int frames) override
        {
            for (int done = 0; done < frames;)
            {
                // The last block of a run may be short: 48000 frames in 512-frame blocks gives 93
                // full blocks and one of 384.
                const int count = std::min (block, frames - done);
                // avoidReallocating is true, so shrinking to a short block reuses the storage
                // allocated for blockSize.
                buffer.setSize (2, count, false, false, true);
                for (int t = 0; t < count; ++t)
                {
                    float in[2];
                    input.next (in);
                    buffer.setSample (0, t, in[0]);
                    buffer.setSample (1, t, in[1]);
                }
                // Only processBlock is timed; filling the buffer with noise happens before the
                // clock starts.
                const auto start = std::chrono::steady_clock::now();
                processor.processBlock (buffer, midi);
                if (blockCost)
                    blockCost (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
                // Clearing after the first block means the queued note-ons are delivered once and
                // then held.
                midi.clear();
                done += count;
            }
        }

    private:
        // Searches every parameter for a matching ID and sets it from a plain value converted to
        // 0..1. An ID that matches nothing changes nothing.
        void setParameter (const char* id, float plainValue)
        {
            for (auto* p : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
        }

        // Declared before processor, so JUCE is set up before the plug-in is built and torn down
        // only after it is destroyed.
        juce::ScopedJuceInitialiser_GUI juceInit;
        MarrowtideAudioProcessor processor;
        int block;
        std::function<void (double)> blockCost;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        Input input;
    };

#if MARROWTIDE_BENCH_FFTW
    // The floor: per channel, one forward and one inverse real transform of N every N/8 samples,
    // the least any N-point, eight-fold overlapped spectral shifter must do.
    class FftwFloor : public Workload
    {
    public:
        FftwFloor()
        {
            for (int c = 0; c < 2; ++c)
            {
                time[c] = fftwf_alloc_real (fftSize);
                spectrum[c] = fftwf_alloc_complex (fftSize / 2 + 1);
                // Zeroed because run adds input into these buffers rather than overwriting them.
                std::fill (time[c], time[c] + fftSize, 0.0f);
            }
            // Planned without timing runs, so the plan and its count are the same on every run.
            forwardPlan = fftwf_plan_dft_r2c_1d (fftSize, time[0], spectrum[0], FFTW_ESTIMATE);
            // Both plans are built on channel 0's buffers and executed on both channels through
            // the new-array execute calls. The fftwf_alloc buffers share the alignment this
            // requires.
            inversePlan = fftwf_plan_dft_c2r_1d (fftSize, spectrum[0], time[0], FFTW_ESTIMATE);
        }

        ~FftwFloor() override
        {
            fftwf_destroy_plan (forwardPlan);
            fftwf_destroy_plan (inversePlan);
            for (int c = 0; c < 2; ++c)
            {
                fftwf_free (time[c]);
                fftwf_free (spectrum[c]);
            }
        }

        void run (int frames) override
        {
            for (int t = 0; t < frames; ++t)
            {
                float in[2];
                input.next (in);
                // Each sample is added at slot counter, which stays within the first N / 8 = 256
                // slots. counter persists across run calls, so a hop can span two runs: 48000
                // frames make 187.5 hops.
                time[0][counter] += in[0];
                time[1][counter] += in[1];
                if (++counter == fftSize / 8)
                {
                    counter = 0;
                    for (int c = 0; c < 2; ++c)
                    {
                        fftwf_execute_dft_r2c (forwardPlan, time[c], spectrum[c]);
                        // The c2r output is scaled by N, so the loop below multiplies by 1 / N to
                        // return the data to its original scale.
                        fftwf_execute_dft_c2r (inversePlan, spectrum[c], time[c]);
                        for (int i = 0; i < fftSize; ++i)
                            time[c][i] *= 1.0f / fftSize;
                    }
                }
            }
        }

    private:
        Input input;
        float* time[2] {};
        fftwf_complex* spectrum[2] {};
        fftwf_plan forwardPlan {}, inversePlan {};
        int counter = 0;
    };
#endif

#if MARROWTIDE_BENCH_RUBBERBAND
    // The peer: real-time stretcher at +5 semitones with formants preserved, fed in 512-frame blocks.
    class RubberBandPeer : public Workload
    {
    public:
        // OptionThreadingNever keeps all of the stretcher's work on the calling thread, where it
        // is timed with the rest. finer selects the R3 engine instead of R2.
        explicit RubberBandPeer (bool finer)
            : stretcher ((size_t) sampleRate, 2,
                         ::RubberBand::RubberBandStretcher::OptionProcessRealTime
                             | ::RubberBand::RubberBandStretcher::OptionFormantPreserved
                             | ::RubberBand::RubberBandStretcher::OptionThreadingNever
                             | (finer ? ::RubberBand::RubberBandStretcher::OptionEngineFiner
                                      : ::RubberBand::RubberBandStretcher::OptionEngineFaster))
        {
            // 2^(5/12) ≈ 1.335, a shift of +5 semitones, matching the voice modes.
            stretcher.setPitchScale (std::pow (2.0, 5.0 / 12.0));
            stretcher.setMaxProcessSize (block);
            for (auto& c : in)
                c.resize (block);
            for (auto& c : out)
                c.resize (4 * block);
        }

        void run (int frames) override
        {
            for (int done = 0; done < frames;)
            {
                const int count = std::min (block, frames - done);
                for (int t = 0; t < count; ++t)
                {
                    float x[2];
                    input.next (x);
                    in[0][(size_t) t] = x[0];
                    in[1][(size_t) t] = x[1];
                }
                const float* inputs[2] = { in[0].data(), in[1].data() };
                stretcher.process (inputs, (size_t) count, false);
                float* outputs[2] = { out[0].data(), out[1].data() };
                // All available output is drained after every block, in pieces of at most out's
                // 2048 frames, so retrieval is part of the measured work.
                while (stretcher.available() > 0)
                    stretcher.retrieve (outputs, std::min ((size_t) stretcher.available(), out[0].size()));
                done += count;
            }
        }

    private:
        // The same 512-frame block the processBlock modes use.
        static constexpr int block = 512;
        ::RubberBand::RubberBandStretcher stretcher;
        Input input;
        std::vector<float> in[2], out[2];
    };
#endif

    std::vector<Mode> buildModes()
    {
        std::vector<Mode> list;
#if MARROWTIDE_BENCH_FFTW
        // Both FFTW names, "FFTW" and "float", are compiled in only under MARROWTIDE_BENCH_FFTW,
        // which makes the floor the first entry whenever it exists.
        list.push_back ({ "floor", "FFTW float floor: forward + inverse real N = 2048 per hop 256 per channel", true,
                          [] { return std::make_unique<FftwFloor>(); } });
#endif
        struct VoiceMode { const char* name; float semitones; bool timbre; const char* description; };
        const VoiceMode voiceModes[] = {
            { "voice-up5-timbre", 5.0f, true, "one voice +5 st, timbre stage on (timbre ratio 2^(3/12))" },
            { "voice-up5", 5.0f, false, "one voice +5 st, timbre ratio 1" },
            { "voice-down5-timbre", -5.0f, true, "one voice -5 st, timbre stage on (timbre ratio 2^(3/12))" },
            { "voice-down5", -5.0f, false, "one voice -5 st, timbre ratio 1" },
            { "voice-at1-timbre", 0.0f, true, "one voice at ratio 1, timbre stage on (timbre ratio 2^(3/12))" },
            { "voice-at1", 0.0f, false, "one voice at ratio 1, timbre ratio 1" },
        };
        for (const auto& v : voiceModes)
        {
            // A timbre shift of 3 semitones when the stage is on, otherwise 0, which Voices turns
            // into an exact ratio of 1.
            const float pitch = v.semitones, timbre = v.timbre ? 3.0f : 0.0f;
            // The lambda captures pitch and timbre by value, because v goes out of scope when the
            // loop ends.
            list.push_back ({ v.name, v.description, false, [pitch, timbre]
                              { return std::make_unique<Voices> (std::vector<float> { pitch }, timbre); } });
        }
        list.push_back ({ "engine-multi8", "8 voices at -12 -7 -5 0 +4 +7 +12 +16 st (multi mode), timbre on", false, []
                          { return std::make_unique<Voices> (multiModeNotes, 3.0f); } });
        list.push_back ({ "process-single-up5", "processBlock, single mode, pitch +5 st, timbre +3 st (512-frame blocks)", false, []
                          { return std::make_unique<Processor> (sampleRate, 512, false); } });
        list.push_back ({ "process-multi8", "processBlock, multi mode, the 8 notes above, timbre +3 st (512-frame blocks)", false, []
                          { return std::make_unique<Processor> (sampleRate, 512, true); } });
#if MARROWTIDE_BENCH_RUBBERBAND
        list.push_back ({ "rubberband-r2", "Rubber Band R2 (faster engine), +5 st, formants preserved", false, []
                          { return std::make_unique<RubberBandPeer> (false); } });
        list.push_back ({ "rubberband-r3", "Rubber Band R3 (finer engine), +5 st, formants preserved", false, []
                          { return std::make_unique<RubberBandPeer> (true); } });
#endif
        return list;
    }
}

const std::vector<Mode>& modes()
{
    // Built on the first call; C++ makes this initialisation thread-safe, and the list never
    // changes afterwards.
    static const std::vector<Mode> list = buildModes();
    return list;
}

// Linear search by exact name. An unknown name returns nullptr, which cost_main reports as a usage
// error.
const Mode* findMode (const std::string& name)
{
    for (const auto& m : modes())
        if (m.name == name)
            return &m;
    return nullptr;
}

// Unlike the modes, this takes any rate and block size and passes blockCost to Processor, which
// calls it with each processBlock's wall-clock seconds.
std::unique_ptr<Workload> makeProcessorMulti (int rate, int blockSize, std::function<void (double)> blockCost)
{
    return std::make_unique<Processor> (rate, blockSize, true, std::move (blockCost));
}
}
