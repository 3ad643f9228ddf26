#pragma once

// The workloads the benchmarks measure, one home for both: the callgrind counter (cost_modes)
// and the wall-clock benchmark (dsp_bench). Every workload processes stereo noise at 48 kHz,
// one sample frame at a time as the engine drives its voices (a ratio update and a frame).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench
{
    constexpr int sampleRate = 48000;

    class Workload
    {
    public:
        virtual ~Workload() = default;
        /** Processes the next `frames` sample frames of the workload's input. */
        virtual void run (int frames) = 0;
    };

    struct Mode
    {
        std::string name;        // command-line name
        std::string description; // what is measured, for the tables
        bool isFloor = false;    // the yardstick the others are divided by
        std::function<std::unique_ptr<Workload>()> make;
    };

    /** Every mode this build can measure, the floor first (when FFTW was found). */
    const std::vector<Mode>& modes();

    const Mode* findMode (const std::string& name);

    /** The whole plug-in in multi mode with eight held notes at the given rate and block size,
        for the worst-block measurement. `blockCost` gets each block's wall-clock seconds. */
    std::unique_ptr<Workload> makeProcessorMulti (int rate, int blockSize, std::function<void (double)> blockCost);
}
