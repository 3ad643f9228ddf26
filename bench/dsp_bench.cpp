// Wall-clock cost of the phase-vocoder voice, its transform and the whole plug-in.
//
//   cmake --build <build dir> --target dsp_bench && <build dir>/bench/dsp_bench
//
// "mode/..." runs one second of 48 kHz stereo audio per iteration for each workload of
// CostModes (the same ones bench/callgrind.sh counts); after the runs a table gives each as a
// ratio to the FFTW floor measured in the same process, since absolute times move with the
// machine. "worstBlock" runs the plug-in with eight held notes at 44.1 kHz in 32-frame blocks
// and reports the dearest block and the mean as shares of a block's real-time budget.
//
// "time_per_frame" is the time of one processFrame call (one stereo sample frame, with the
// setRatios call the engine makes before it); "cpu_at_48k" is the share of one core that a
// voice takes at 48 kHz (seconds of work per second of audio, shown with the library's "s";
// 1 would be the whole core). The engine runs N = 4096 at 96 kHz and 8192 at 192 kHz: twice
// and four times that share. "time_per_pair" is one forward and one inverse transform.

#include "CostModes.h"
#include "HartleyTransform.h"
#include "VocoderVoice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    std::vector<float> noise (size_t length)
    {
        std::mt19937 rng (1u);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<float> x (length);
        for (auto& v : x)
            v = dist (rng);
        return x;
    }

    float sampleRateFor (int n) { return n == 2048 ? 48000.0f : (n == 4096 ? 96000.0f : 192000.0f); }
    float rateFactorFor (int n) { return n == 2048 ? 48000.0f / 44100.0f : (n == 4096 ? 1.5f : 2.0f); }

    // Arguments: N, pitch ratio x 1000, timbre ratio x 1000.
    void voiceProcessFrame (benchmark::State& state)
    {
        const int n = (int) state.range (0);
        const float pitch = (float) state.range (1) / 1000.0f;
        const float timbre = (float) state.range (2) / 1000.0f;
        VocoderVoice voice (n, rateFactorFor (n), sampleRateFor (n));

        // Whole numbers of analyses and syntheses per pass, and the geometry settled first.
        const size_t block = (size_t) (16 * n);
        const auto left = noise (block), right = noise (block + 1);
        float out[2];
        for (size_t t = 0; t < block; ++t)
        {
            voice.setRatios (pitch, timbre);
            const float in[2] = { left[t], right[t + 1] };
            voice.processFrame (in, out, 2);
        }

        for (auto _ : state)
        {
            for (size_t t = 0; t < block; ++t)
            {
                voice.setRatios (pitch, timbre);
                const float in[2] = { left[t], right[t + 1] };
                voice.processFrame (in, out, 2);
            }
            benchmark::DoNotOptimize (out);
        }

        const auto frames = (double) block;
        state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) block);
        state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsIterationInvariantRate
                                                                         | benchmark::Counter::kInvert);
        state.counters["cpu_at_48k"] = benchmark::Counter (frames / 48000.0, benchmark::Counter::kIsIterationInvariantRate
                                                                                 | benchmark::Counter::kInvert);
    }

    void voiceCases (benchmark::internal::Benchmark* b)
    {
        for (int n : { 2048, 4096, 8192 })
            for (int pitch : { 1000, 2000, 500 })
                for (int timbre : { 1000, 1250 })
                    b->Args ({ n, pitch, timbre });
        b->ArgNames ({ "N", "pitch_x1000", "timbre_x1000" });
    }

    void transformForwardInverse (benchmark::State& state)
    {
        const int n = (int) state.range (0);
        HartleyTransform transform (n);
        auto x = noise ((size_t) n);
        const float scale = 1.0f / (float) n;
        for (auto _ : state)
        {
            transform.forward (x.data());
            transform.inverse (x.data());
            for (auto& v : x)
                v *= scale;
            benchmark::DoNotOptimize (x.data());
        }
        state.counters["time_per_pair"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate
                                                                      | benchmark::Counter::kInvert);
    }
}

BENCHMARK (voiceProcessFrame)->Apply (voiceCases)->Unit (benchmark::kMillisecond);
BENCHMARK (transformForwardInverse)->Arg (2048)->Arg (4096)->Arg (8192)->Unit (benchmark::kMicrosecond);

namespace
{
    void modeSecond (benchmark::State& state, const bench::Mode* mode)
    {
        auto workload = mode->make();
        workload->run (bench::sampleRate); // settle
        for (auto _ : state)
            workload->run (bench::sampleRate);
    }

    // The plug-in's dearest 32-frame block at 44.1 kHz with eight voices, against the 726 us
    // that a block of 32 frames lasts.
    void worstBlock (benchmark::State& state)
    {
        constexpr int rate = 44100, blockSize = 32;
        const double budget = (double) blockSize / rate;
        double worst = 0.0, total = 0.0;
        long blocks = 0;
        auto workload = bench::makeProcessorMulti (rate, blockSize, [&] (double seconds)
        {
            worst = std::max (worst, seconds);
            total += seconds;
            ++blocks;
        });
        workload->run (rate); // settle: voices built, notes faded in
        worst = total = 0.0;
        blocks = 0;
        for (auto _ : state)
            workload->run (5 * rate);
        state.counters["worst_share"] = worst / budget;
        state.counters["mean_share"] = total / (double) blocks / budget;
    }

    // Prints the console table, then every mode's time as a ratio to the floor's.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& r : runs)
                if (r.run_type == Run::RT_Iteration && r.benchmark_name().rfind ("mode/", 0) == 0)
                    seconds[r.benchmark_name().substr (5)] = r.GetAdjustedRealTime();
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            const auto floor = seconds.find ("floor");
            if (floor == seconds.end())
                return;
            std::printf ("\nwall-clock per second of audio, as a ratio to the floor:\n");
            for (const auto& m : bench::modes())
                if (const auto it = seconds.find (m.name); it != seconds.end())
                    std::printf ("  %-22s %8.2f   %s\n", m.name.c_str(), it->second / floor->second, m.description.c_str());
        }

    private:
        std::map<std::string, double> seconds;
    };
}

int main (int argc, char** argv)
{
    for (const auto& m : bench::modes())
        benchmark::RegisterBenchmark (("mode/" + m.name).c_str(), modeSecond, &m)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("worstBlock", worstBlock)->Unit (benchmark::kMillisecond)->Iterations (2);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
