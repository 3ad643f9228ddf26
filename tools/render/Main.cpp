// marrowtide-render: renders an audio file (or a generated demo) through the
// built Marrowtide.vst3, loaded through JUCE's VST3 hosting as a DAW's offline
// bounce would load it.

#include "AudioFileIO.h"
#include "CommandLine.h"
#include "DemoSignal.h"
#include "HostedMarrowtide.h"
#include "OfflineRenderer.h"
#include "RenderOptions.h"
#include "SignalCleanup.h"
#include <iostream>

namespace
{
    // No block handed to the plug-in is longer than this. The same size is used for loading,
    // preparing and rendering.
    constexpr int blockSize = 512;
    // Inputs longer than this show a progress line. The 5.6 s demo exceeds it at any rate, so the
    // demo shows progress too.
    constexpr double progressAboveSeconds = 5.0;

    int run (const juce::ArgumentList& args)
    {
        const auto options = parseRenderOptions (args);

        // An empty input means no file was named, so the demo is generated at the demo rate.
        // Otherwise the file's own rate drives everything below.
        auto input = options.input == juce::File()
                       ? AudioInput::fromBuffer (makeDemoSignal (options.demoSampleRate), options.demoSampleRate)
                       : AudioInput::openFile (options.input);

        // MIDI times are converted at the input's rate, so each event lands on a sample of the
        // audio being rendered.
        const auto midi = options.midiFile == juce::File()
                            ? juce::MidiMessageSequence()
                            : readMidiFileInSamples (options.midiFile, input->getSampleRate());

        const auto& bundle = options.bundle;
        juce::String error;
        auto plugin = loadMarrowtide (bundle, input->getSampleRate(), blockSize, error);
        // fail throws. invokeCatchingFailures in main turns that into the printed message and exit
        // code 1.
        if (plugin == nullptr)
            juce::ConsoleApplication::fail ("marrowtide-render: " + error, 1);

        if (! prepareWithParameters (*plugin, options.parameters, input->getSampleRate(), blockSize,
                                     input->getNumChannels()))
            juce::ConsoleApplication::fail ("marrowtide-render: the plug-in refused a "
                                            + juce::String (input->getNumChannels()) + "-channel layout", 1);

        OfflineRender how;
        how.latency = plugin->getLatencySamples();
        how.trimLatency = options.trimLatency;
        how.blockSize = blockSize;
        // The threshold is compared in samples: at 48 kHz, anything over 240000 samples shows
        // progress.
        how.showProgress = (double) input->getLengthInSamples() > progressAboveSeconds * input->getSampleRate();

        AtomicWavWriter output (options.output, input->getSampleRate(), input->getNumChannels(), options.floatOutput);
        const auto frames = renderOffline (*plugin, *input, midi, how, output);
        plugin->releaseResources();
        // The output is committed only after the whole render has run and the plug-in has released
        // its resources.
        output.commit();

        std::cout << "Rendered " << (options.input == juce::File() ? juce::String ("the demo")
                                                                    : options.input.getFullPathName())
                  << " through " << bundle.getFullPathName() << "\n"
                  << "Output: " << options.output.getFullPathName() << " ("
                  << juce::String ((double) frames / input->getSampleRate(), 2) << " s, "
                  << input->getNumChannels() << (input->getNumChannels() == 1 ? " channel, " : " channels, ")
                  << (options.trimLatency ? "latency trimmed" : "starts with the plug-in's latency of "
                                                                + juce::String (how.latency) + " samples")
                  << ")\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    const auto args = commandLineArguments (argc, argv);

    if (args.containsOption ("--help|-h"))
    {
        // The executable name is resolved against the working folder only so that its bare file
        // name can be printed in the usage line.
        std::cout << renderHelpText (juce::File::getCurrentWorkingDirectory().getChildFile (args.executableName).getFileName());
        return 0;
    }

    // Installed before JUCE is initialised and before anything is rendered.
    removeTemporaryFileOnSignals();
    juce::ScopedJuceInitialiser_GUI juceRunning; // the message loop the VST3 hosting needs
    // Every ConsoleApplication::fail inside run, including the code-2 failures from option
    // parsing, becomes the process's exit code here.
    return juce::ConsoleApplication::invokeCatchingFailures ([&] { return run (args); });
}
