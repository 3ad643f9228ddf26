// marrowtide-render run as a user runs it: its errors, and renders whose
// length and pitch are measured.

#include "ChildRun.h"
#include "HostedPlugin.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int latency = 2048;

    ChildRun runTool (const juce::StringArray& arguments)
    {
        juce::StringArray command { juce::String (MARROWTIDE_RENDER_TOOL) };
        command.addArray (arguments);
        return runChild (command);
    }

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                 (unsigned int) audio.getNumChannels(), 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    struct ReadBack
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        unsigned int bitsPerSample = 0;
        bool floatingPoint = false;
    };

    ReadBack readWav (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ReadBack result;
        if (reader == nullptr)
            return result;
        result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = reader->bitsPerSample;
        result.floatingPoint = reader->usesFloatingPointData;
        return result;
    }

    /** A scratch folder per test, removed afterwards. */
    class RenderTool : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::createTempFile ("marrowtide-render-test");
            ASSERT_TRUE (folder.createDirectory());
        }
        void TearDown() override { folder.deleteRecursively(); }

        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;
            for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (f.getFileName());
            names.sort (false);
            return names;
        }

        juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

        juce::File folder;
    };
}

TEST_F (RenderTool, ErrorsSayWhatIsWrongAndLeaveNoOutput)
{
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, rate, 4800), 1), rate);
    folder.getChildFile ("noise.wav").replaceWithText ("this is not audio");
    folder.getChildFile ("noise.mid").replaceWithText ("nor is this MIDI");

    struct Case { juce::StringArray arguments; const char* message; };
    const Case cases[] = {
        { { path ("in.wav"), "mainWheel=0.7" },               "unknown parameter ID \"mainWheel\"" },
        { { path ("in.wav"), "mainRange=5.5" },               "between 0 and 5" },
        { { path ("in.wav"), "mixerPar=-0.1" },               "between 0 and 1" },
        { { path ("in.wav"), "mixerPar=half" },               "not a number" },
        { { path ("missing.wav") },                           "no such file" },
        { { path ("noise.wav") },                             "cannot read" },
        { { path ("in.wav"), "--midi", path ("noise.mid") },  "cannot read the MIDI file" },
        { { path ("in.wav"), "--plugin", path ("Nowhere.vst3") }, "no Marrowtide.vst3 bundle" },
        { { path ("in.wav"), "--volume=11" },                 "unknown option" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        auto arguments = c.arguments;
        arguments.addArray ({ "-o", path ("out.wav") });
        const auto run = runTool (arguments);
        EXPECT_NE (run.exitCode, 0u);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (filesInFolder(), (juce::StringArray { "in.wav", "noise.mid", "noise.wav" }));
    }
}

TEST_F (RenderTool, AnInterruptedRenderLeavesNoFileBehind)
{
    // Long enough that the render is still running when it is interrupted.
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, rate, (int) (120 * rate)), 2), rate);

    // Start the render, wait until its temporary output exists, then Ctrl-C it.
    const auto script = "cd '" + folder.getFullPathName() + "' || exit 1; "
                        "'" MARROWTIDE_RENDER_TOOL "' in.wav -o out.wav 2>/dev/null & pid=$!; "
                        "for i in $(seq 400); do ls | grep -q '^out_temp' && break; sleep 0.025; done; "
                        "kill -INT $pid; wait $pid; echo \"exit $?\"";
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", script }));
    const auto output = shell.readAllProcessOutput();

    EXPECT_TRUE (output.contains ("exit 130")) << output;   // ended by the interrupt
    EXPECT_EQ (filesInFolder(), (juce::StringArray { "in.wav" }));
}

TEST_F (RenderTool, RendersAFileShiftedWithOrWithoutItsLatency)
{
    const int inputLength = (int) (1.5 * rate);
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, rate, inputLength), 1), rate);

    // +5 semitones at the 12-semitone range.
    const juce::StringArray shift { "mainRange=3", "mainWheelPar=0.9166667" };
    juce::StringArray fullArguments { path ("in.wav"), "-o", path ("full.wav") };
    fullArguments.addArray (shift);
    auto full = runTool (fullArguments);
    ASSERT_EQ (full.exitCode, 0u) << full.output;
    EXPECT_TRUE (full.output.contains (path ("full.wav"))) << full.output;
    juce::StringArray trimmedArguments { path ("in.wav"), "--trim-latency", "-o", path ("trimmed.wav") };
    trimmedArguments.addArray (shift);
    auto trimmed = runTool (trimmedArguments);
    ASSERT_EQ (trimmed.exitCode, 0u) << trimmed.output;

    const auto withLatency = readWav (folder.getChildFile ("full.wav"));
    const auto withoutLatency = readWav (folder.getChildFile ("trimmed.wav"));
    ASSERT_EQ (withLatency.audio.getNumChannels(), 1);
    EXPECT_EQ (withLatency.sampleRate, rate);
    EXPECT_EQ (withLatency.bitsPerSample, 24u);
    EXPECT_EQ (withLatency.audio.getNumSamples(), inputLength + latency);
    EXPECT_EQ (withoutLatency.audio.getNumSamples(), inputLength);

    // The wheel is on its target from the first sample: the tone is at its
    // shifted pitch in the first tenth of a second after the latency already
    // (a wheel gliding there from the centre would take far longer).
    const double expected = 440.0 * signals::toneShiftFactor (5.0, latency);
    const int earlyFrom = latency + 1024;
    const double early = signals::zeroCrossingFrequency (hosted::channel (withLatency.audio, 0), earlyFrom,
                                                         earlyFrom + (int) (0.1 * rate), rate);
    EXPECT_NEAR (signals::cents (early, expected), 0.0, 1.0) << "measured " << early << " Hz";
    const int from = latency + 4096, length = inputLength - from;
    const double measured = signals::zeroCrossingFrequency (hosted::channel (withLatency.audio, 0), from, from + length, rate);
    EXPECT_NEAR (signals::cents (measured, expected), 0.0, 1.0) << "measured " << measured << " Hz";

    // Trimming drops exactly the latency and changes nothing else.
    int mismatches = 0;
    for (int i = 0; i < inputLength; ++i)
        mismatches += withoutLatency.audio.getSample (0, i) != withLatency.audio.getSample (0, i + latency) ? 1 : 0;
    EXPECT_EQ (mismatches, 0);

    EXPECT_EQ (filesInFolder(), (juce::StringArray { "full.wav", "in.wav", "trimmed.wav" }));
}

TEST_F (RenderTool, RangeAndWheelGivenTogetherBothHold)
{
    // A range change rescales the wheel to keep its shift; given together on
    // the command line, the wheel value given must still be the one in force.
    const int inputLength = (int) rate;
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, rate, inputLength), 1), rate);

    struct Case { const char* range; const char* wheel; double semitones; };
    const Case cases[] = { { "mainRange=4", "mainWheelPar=1", 12.0 }, { "mainRange=0", "mainWheelPar=0", -1.0 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        const auto run = runTool ({ path ("in.wav"), c.wheel, c.range, "--trim-latency", "-o", path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0u) << run.output;
        const auto out = readWav (folder.getChildFile ("out.wav"));
        const int from = 4096, length = inputLength - latency - from;
        const double measured = signals::zeroCrossingFrequency (hosted::channel (out.audio, 0), from, from + length, rate);
        EXPECT_NEAR (signals::cents (measured, 440.0 * signals::toneShiftFactor (c.semitones, latency)), 0.0, 1.0)
            << "measured " << measured << " Hz";
    }
}

TEST_F (RenderTool, MidiFileNotesPlayAtTheirTimes)
{
    const int inputLength = (int) (1.5 * rate);
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, rate, inputLength), 2), rate);

    // Multi mode; a G above middle C (+7 semitones) from 0.125 s on.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 240.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 67), 960.0 * 4);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);   // at the default 120 bpm: 1920 ticks a second
    midiFile.addTrack (track);
    {
        juce::FileOutputStream stream (folder.getChildFile ("notes.mid"));
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    const auto run = runTool ({ path ("in.wav"), "--midi", path ("notes.mid"), "midiOptions=0",
                                "--trim-latency", "-o", path ("out.wav") });
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    const auto out = readWav (folder.getChildFile ("out.wav"));
    ASSERT_EQ (out.audio.getNumChannels(), 2);

    // Silent until the note (plus the note's own start delay of one latency, trimmed here).
    const int noteAt = (int) (0.125 * rate);
    EXPECT_EQ (signals::peak (hosted::channel (out.audio, 0), 0, noteAt - 64), 0.0f);
    const int from = noteAt + (int) (rate / 15.0) + 4096, length = (int) (1.0 * rate) - from;
    EXPECT_GT (signals::rms (hosted::channel (out.audio, 0), from, from + length), 0.1f);
    const double measured = signals::zeroCrossingFrequency (hosted::channel (out.audio, 1), from, from + length, rate);
    EXPECT_NEAR (signals::cents (measured, 440.0 * signals::toneShiftFactor (7.0, latency)), 0.0, 1.0)
        << "measured " << measured << " Hz";
}

TEST_F (RenderTool, RendersTheDemoWithoutAnInput)
{
    const auto run = runTool ({ "--float", "mainWheelPar=0.9166667", "-o", path ("demo.wav") });
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains ("Output: " + path ("demo.wav"))) << run.output;

    const auto demo = readWav (folder.getChildFile ("demo.wav"));
    EXPECT_EQ (demo.audio.getNumChannels(), 2);
    EXPECT_EQ (demo.sampleRate, rate);
    EXPECT_TRUE (demo.floatingPoint);
    EXPECT_GT (demo.audio.getNumSamples(), (int) (3 * rate));
    EXPECT_GT (signals::rms (hosted::channel (demo.audio, 0), latency, demo.audio.getNumSamples()), 0.01f);
    EXPECT_EQ (filesInFolder(), (juce::StringArray { "demo.wav" }));
}
