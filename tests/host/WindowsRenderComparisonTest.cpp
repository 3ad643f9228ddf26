// The Windows module against the Linux one: the same inputs and settings
// rendered by this build's render tool through the Linux bundle, and by the
// Windows render tool under Wine through the Windows bundle, compared sample by
// sample. Both modules compile the same sources with GCC 12, and the plug-in
// takes no sine, cosine or exponential from the C libraries (whose last bits
// differ between glibc and MinGW), so the renders must agree bit for bit; noise
// with the timbre stage on, at every rate band, reaches the per-bin decisions
// that a last-bit difference would flip.
//
// Run by the Windows build's tests (tests/host/CMakeLists.txt), which say where
// its render tool, bundle and Wine runner are:
//   MARROWTIDE_WINDOWS_RENDER_TOOL, MARROWTIDE_WINDOWS_BUNDLE, MARROWTIDE_WINE_RUN

#include "ChildRun.h"
#include "HostedPlugin.h"
#include "WavFiles.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <cstring>
#include <iostream>

namespace
{
    juce::String environment (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    /** A path as a Windows program sees it under Wine: the Unix root is drive Z:. */
    juce::String windowsPath (const juce::File& file)
    {
        return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\');
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        juce::AudioBuffer<float> audio;
        if (reader != nullptr)
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        }
        return audio;
    }

    /** A tone with many harmonics, so that moving the formants changes it. */
    juce::AudioBuffer<float> buzz (double frequency, double sampleRate, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            double value = 0.0;
            for (int h = 1; h <= 12; ++h)
                value += std::sin (juce::MathConstants<double>::twoPi * frequency * h * i / sampleRate) / h;
            buffer.setSample (0, i, (float) (0.25 * value));
            buffer.setSample (1, i, (float) (0.2 * value));
        }
        return buffer;
    }

    /** Notes and pitch-bend at 120 bpm (1920 ticks a second): a melody of
        single notes, a chord over it, and a bend up and back. */
    juce::MidiFile notesAndBends()
    {
        juce::MidiMessageSequence track;
        const int notes[] = { 64, 67, 55, 72 };
        for (int n = 0; n < 4; ++n)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, notes[n], (juce::uint8) 100), 240.0 + 960.0 * n);
            track.addEvent (juce::MidiMessage::noteOff (1, notes[n]), 240.0 + 960.0 * n + 800.0);
        }
        for (int key : { 60, 63, 70 })
        {
            track.addEvent (juce::MidiMessage::noteOn (2, key, (juce::uint8) 90), 1200.0);
            track.addEvent (juce::MidiMessage::noteOff (2, key), 3600.0);
        }
        for (int step = 0; step <= 16; ++step)
        {
            const int bend = 8192 + (int) (6000.0 * std::sin (juce::MathConstants<double>::pi * step / 16.0));
            track.addEvent (juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, bend)), 2400.0 + 60.0 * step);
        }
        track.updateMatchedPairs();

        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);
        return file;
    }

    enum class Input { sine, buzz, noise };

    juce::AudioBuffer<float> makeInput (Input input, double sampleRate, int length)
    {
        switch (input)
        {
            case Input::buzz:
                return buzz (220.0, sampleRate, length);
            case Input::noise:
            {
                // A different noise on each channel.
                auto buffer = hosted::buffer (signals::noise (length, 17u, 0.4f));
                const auto right = signals::noise (length, 29u, 0.4f);
                buffer.copyFrom (1, 0, right.data(), length);
                return buffer;
            }
            case Input::sine:
            default:
                return hosted::buffer (signals::sine (440.0, sampleRate, length));
        }
    }

    uint32_t bitsOf (float value)
    {
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    struct RenderCase
    {
        const char* name;
        double sampleRate;
        Input input;
        bool withMidi;
        juce::StringArray parameters;
    };

    class LinuxAndWindowsRenders : public ::testing::TestWithParam<RenderCase>
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::createTempFile ("marrowtide-windows-compare");
            ASSERT_TRUE (folder.createDirectory());
        }
        void TearDown() override { folder.deleteRecursively(); }

        juce::File folder;
    };
}

TEST_P (LinuxAndWindowsRenders, AreTheSameBits)
{
    const auto& c = GetParam();
    const juce::File windowsTool (environment ("MARROWTIDE_WINDOWS_RENDER_TOOL"));
    const juce::File windowsBundle (environment ("MARROWTIDE_WINDOWS_BUNDLE"));
    const juce::File wineRun (environment ("MARROWTIDE_WINE_RUN"));
    ASSERT_TRUE (windowsTool.existsAsFile()) << "no Windows render tool: run this from the Windows build's tests";
    ASSERT_TRUE (windowsBundle.isDirectory()) << windowsBundle.getFullPathName();
    ASSERT_TRUE (wineRun.existsAsFile()) << wineRun.getFullPathName();

    const int length = (int) (2.0 * c.sampleRate);
    const auto inputAudio = makeInput (c.input, c.sampleRate, length);
    const auto input = folder.getChildFile ("in.wav");
    writeWav (input, inputAudio, c.sampleRate);

    const auto midi = folder.getChildFile ("notes.mid");
    if (c.withMidi)
    {
        juce::FileOutputStream stream (midi);
        ASSERT_TRUE (notesAndBends().writeTo (stream));
    }

    const auto linuxOut = folder.getChildFile ("linux.wav");
    juce::StringArray linux { juce::String (MARROWTIDE_RENDER_TOOL), input.getFullPathName(),
                              "--plugin", juce::String (MARROWTIDE_VST3_BUNDLE),
                              "--float", "-o", linuxOut.getFullPathName() };
    const auto windowsOut = folder.getChildFile ("windows.wav");
    juce::StringArray windows { wineRun.getFullPathName(), windowsTool.getFullPathName(), windowsPath (input),
                                "--plugin", windowsPath (windowsBundle),
                                "--float", "-o", windowsPath (windowsOut) };
    if (c.withMidi)
    {
        linux.addArray ({ "--midi", midi.getFullPathName() });
        windows.addArray ({ "--midi", windowsPath (midi) });
    }
    linux.addArray (c.parameters);
    windows.addArray (c.parameters);

    const auto linuxRun = runChild (linux);
    ASSERT_EQ (linuxRun.exitCode, 0u) << linuxRun.output;
    const auto windowsRun = runChild (windows);
    ASSERT_EQ (windowsRun.exitCode, 0u) << windowsRun.output;

    const auto a = readWav (linuxOut);
    const auto b = readWav (windowsOut);
    ASSERT_EQ (a.getNumChannels(), 2);
    ASSERT_EQ (b.getNumChannels(), a.getNumChannels());
    ASSERT_EQ (b.getNumSamples(), a.getNumSamples());
    ASSERT_GT (a.getMagnitude (0, a.getNumSamples()), 0.05f) << "the Linux render is silent";

    int differing = 0;
    int first = -1;
    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (bitsOf (a.getSample (ch, i)) != bitsOf (b.getSample (ch, i)))
            {
                ++differing;
                if (first < 0 || i < first)
                    first = i;
                const float diff = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
                if (! (diff <= largest)) // a NaN counts as the largest difference
                    largest = diff;
            }

    std::cout << c.name << ": " << differing << " of " << a.getNumSamples()
              << " samples x 2 channels differ between Linux and Windows" << std::endl;
    EXPECT_EQ (differing, 0) << "first at sample " << first << ", largest difference " << largest;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, LinuxAndWindowsRenders,
    ::testing::Values (
        RenderCase { "sine_up_5_semitones", 44100.0, Input::sine, false, { "mainRange=3", "mainWheelPar=0.9166667" } },
        RenderCase { "timbre_on_both_wheels_moved", 44100.0, Input::buzz, false,
                     { "toggleSize=1", "mainWheelPar=0.3", "timbWheelPar=0.8", "timbRange=4", "mixerPar=0.7" } },
        RenderCase { "sine_96kHz_up_3_semitones", 96000.0, Input::sine, false, { "mainWheelPar=0.75" } },
        RenderCase { "midi_single_mode", 48000.0, Input::buzz, true, { "midiOptions=1" } },
        RenderCase { "midi_multi_mode", 48000.0, Input::buzz, true, { "midiOptions=0", "mainWheelPar=0.5833333" } },
        // Noise through the timbre stage in each band of N (2048, 4096, 8192), shifted both ways.
        RenderCase { "noise_timbre_44k1", 44100.0, Input::noise, false,
                     { "toggleSize=1", "mainWheelPar=0.7", "timbWheelPar=0.35", "timbRange=3" } },
        RenderCase { "noise_timbre_96k", 96000.0, Input::noise, false,
                     { "toggleSize=1", "mainWheelPar=0.3", "timbWheelPar=0.8", "timbRange=4" } },
        RenderCase { "noise_timbre_192k", 192000.0, Input::noise, false,
                     { "toggleSize=1", "mainWheelPar=0.8", "timbWheelPar=0.2", "timbRange=3" } }),
    [] (const ::testing::TestParamInfo<RenderCase>& testCase) { return std::string (testCase.param.name); });

TEST (WindowsRenderTool, TakesFileNamesThatAreNotAscii)
{
    const juce::File windowsTool (environment ("MARROWTIDE_WINDOWS_RENDER_TOOL"));
    const juce::File windowsBundle (environment ("MARROWTIDE_WINDOWS_BUNDLE"));
    const juce::File wineRun (environment ("MARROWTIDE_WINE_RUN"));
    ASSERT_TRUE (windowsTool.existsAsFile()) << "no Windows render tool: run this from the Windows build's tests";

    const auto folder = juce::File::createTempFile ("marrowtide-windows-names");
    ASSERT_TRUE (folder.createDirectory());
    // Greek lies outside the ANSI code page that a narrow argv would pass through.
    const auto input = folder.getChildFile (juce::String::fromUTF8 ("café καφές.wav"));
    const auto output = folder.getChildFile (juce::String::fromUTF8 ("née.wav"));
    writeWav (input, hosted::buffer (signals::sine (440.0, 48000.0, 4800)), 48000.0);

    const auto run = runChild ({ wineRun.getFullPathName(), windowsTool.getFullPathName(), windowsPath (input),
                                 "--plugin", windowsPath (windowsBundle), "-o", windowsPath (output) });
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains ("Rendered " + windowsPath (input))) << run.output;
    EXPECT_TRUE (run.output.contains ("Output: " + windowsPath (output))) << run.output;
    EXPECT_GT (readWav (output).getNumSamples(), 4800);
    juce::StringArray names;
    for (auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());
    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray { input.getFileName(), output.getFileName() }));
    folder.deleteRecursively();
}
