// Runs one benchmark mode for callgrind to count: bench/callgrind.sh starts it as
//
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect=measuredAudio cost_modes MODE SECONDS
//
// After one second of warm-up (the voices' geometry settled, the peers' buffers filled), only
// measuredAudio is counted: SECONDS of audio. `cost_modes --list` prints the modes.

#include "CostModes.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" __attribute__ ((noinline)) void measuredAudio (bench::Workload& workload, int frames)
{
    workload.run (frames);
}

int main (int argc, char** argv)
{
    if (argc == 2 && std::string (argv[1]) == "--list")
    {
        for (const auto& m : bench::modes())
            std::printf ("%s\t%s\t%s\n", m.name.c_str(), m.isFloor ? "floor" : "-", m.description.c_str());
        return 0;
    }
    const bench::Mode* mode = argc == 3 ? bench::findMode (argv[1]) : nullptr;
    if (mode == nullptr)
    {
        std::fprintf (stderr, "usage: cost_modes --list | cost_modes MODE SECONDS\n");
        return 2;
    }
    auto workload = mode->make();
    workload->run (bench::sampleRate);
    measuredAudio (*workload, (int) (std::atof (argv[2]) * bench::sampleRate));
    return 0;
}
