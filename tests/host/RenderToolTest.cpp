// marrowtide-render run as a user runs it: its errors, and renders whose
// length and pitch are measured.

#include "ChildRun.h"
#include "HostedPlugin.h"
#include "WavFiles.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Every input here is written at this rate, and the tests check that outputs come back at it.
    constexpr double toolRate = 48000.0;
    using hosted::latency;

    // Runs the built tool (its path comes from the build as MARROWTIDE_RENDER_TOOL) with the given
    // arguments after it. The output and exit code come back as the ChildRun that runChild
    // returns.
    ChildRun runTool (const juce::StringArray& arguments)
    {
        juce::StringArray command { juce::String (MARROWTIDE_RENDER_TOOL) };
        command.addArray (arguments);
        return runChild (command);
    }

    /** Like runTool, but a run still going after the given time is ended and
        reads as exit code 254: a guard against a hang far beyond any honest
        run's length, not a measure of speed. */
    ChildRun runToolWithin (const juce::StringArray& arguments, int seconds)
    {
        juce::StringArray command { juce::String (MARROWTIDE_RENDER_TOOL) };
        command.addArray (arguments);
        juce::ChildProcess child;
        ChildRun result;
        // Both streams are requested, so the tool's error lines land in the same output the tests
        // search. A start that fails reads as exit code 255, which keeps it apart from the 254 of
        // a timeout.
        if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { "could not start " + command[0], 255 };

        // The deadline is in milliseconds on JUCE's millisecond counter, set once before the first
        // read.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) seconds * 1000;
        char chunk[4096];
        for (;;)
        {
            // Output is drained before isRunning is asked, so text the child writes just before it
            // ends is still collected. Only an empty read from a finished child leaves the loop.
            // An empty read from a running child sleeps 5 ms instead of spinning.
            const int n = child.readProcessOutput (chunk, (int) sizeof (chunk));
            if (n > 0)
                result.output += juce::String::fromUTF8 (chunk, n);
            else if (! child.isRunning())
                break;
            else
                juce::Thread::sleep (5);

            // The deadline is checked after every pass, so a child that keeps writing is ended as
            // well, not only one that has gone quiet.
            if (juce::Time::getMillisecondCounter() > end)
            {
                // The child is killed, the note about the time limit is added to what was read so
                // far, and 254 stands in for an exit code it never gave.
                child.kill();
                result.output += "\n(ended after " + juce::String (seconds) + " s)";
                result.exitCode = 254;
                return result;
            }
        }
        // This is reached only after the child has stopped on its own and its output has been read
        // to the end.
        result.exitCode = child.getExitCode();
        return result;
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
        // With no reader (a missing file or an unknown format) the ReadBack is returned empty,
        // with no samples and a rate of 0. The callers' length and rate checks then fail instead
        // of reading nothing.
        if (reader == nullptr)
            return result;
        // The buffer takes the channel count and length the reader reports, and all of it is read
        // from the file's first sample.
        result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = reader->bitsPerSample;
        result.floatingPoint = reader->usesFloatingPointData;
        return result;
    }

    /** A 440 Hz tone, mono, at the rate the tests render at. */
    juce::AudioBuffer<float> sine (int numSamples)
    {
        // One channel only, so the files written from it are mono.
        return hosted::buffer (signals::sine (440.0, toolRate, numSamples), 1);
    }

    void writeSine (const juce::File& file, int numSamples)
    {
        writeWav (file, sine (numSamples), toolRate);
    }

    /** How many samples of the first channel differ at all (bit for bit, not
        within a tolerance); both buffers the same length. */
    int samplesThatDiffer (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        int count = 0;
        // Only the first channel is compared, over a's length, so b must hold at least as many
        // samples as a.
        for (int i = 0; i < a.getNumSamples(); ++i)
            count += a.getSample (0, i) != b.getSample (0, i) ? 1 : 0;
        return count;
    }

    /** A 16-bit mono WAV whose header claims claimedFrames while the file
        holds the frames of audio: a plain RIFF header, or an RF64 one whose
        ds64 chunk carries the claimed length (as a recorder writes past 4 GB). */
    juce::MemoryBlock waveWithClaimedLength (const juce::AudioBuffer<float>& audio, double sampleRate,
                                             juce::uint64 claimedFrames, bool rf64)
    {
        // Two bytes a frame, for 16-bit mono.
        const juce::uint64 claimedBytes = claimedFrames * 2;
        juce::MemoryOutputStream out;
        auto tag = [&] (const char* fourCC) { out.write (fourCC, 4); };

        tag (rf64 ? "RF64" : "RIFF");
        // The RIFF size counts the WAVE tag (4), the fmt chunk (8 + 16) and the data chunk's head
        // (8), which makes 36, plus the claimed data, clamped to 32 bits. For 0x7ffffff0 frames
        // the data is 0xffffffe0 bytes; adding 36 passes 0xffffffff, so the field is 0xffffffff.
        // RF64 writes -1 here instead, leaving the sizes to ds64.
        out.writeInt (rf64 ? -1 : (int) (juce::uint32) std::min<juce::uint64> (0xffffffffu, 36 + claimedBytes));
        tag ("WAVE");
        if (rf64)
        {
            tag ("ds64");
            out.writeInt (28);
            // The ds64 RIFF size adds a second 36 for the ds64 chunk itself: 8 bytes of head and
            // 28 of body.
            out.writeInt64 ((juce::int64) (claimedBytes + 36 + 36));   // RIFF size
            out.writeInt64 ((juce::int64) claimedBytes);               // data size
            out.writeInt64 ((juce::int64) claimedFrames);              // sample count
            out.writeInt (0);                                          // no table
        }
        tag ("fmt ");
        out.writeInt (16);
        out.writeShort (1);                              // PCM
        out.writeShort (1);                              // mono
        out.writeInt ((int) sampleRate);
        // The byte rate is the sample rate times 2 bytes a frame. The block align of 2 and 16 bits
        // a sample follow it.
        out.writeInt ((int) sampleRate * 2);
        out.writeShort (2);
        out.writeShort (16);
        tag ("data");
        // The data size uses the same clamp without the 36. The loop after it writes only the
        // frames that audio holds, so the file ends while its header's claim still runs on.
        out.writeInt (rf64 ? -1 : (int) (juce::uint32) std::min<juce::uint64> (0xffffffffu, claimedBytes));
        for (int i = 0; i < audio.getNumSamples(); ++i)
            out.writeShort ((short) juce::roundToInt (audio.getSample (0, i) * 32767.0f));
        return out.getMemoryBlock();
    }

    /** A 16-bit mono AIFF-C file of the audio (quantised as waveWithClaimedLength
        does) whose COMM chunk gives frameCount as its number of sample frames. */
    juce::MemoryBlock aiffcWithFrameCount (const juce::AudioBuffer<float>& audio, juce::uint32 frameCount)
    {
        juce::MemoryOutputStream out;
        auto tag = [&] (const char* fourCC) { out.write (fourCC, 4); };
        const int soundBytes = audio.getNumSamples() * 2;
        // The COMM body: channel count 2, frame count 4, bits 2, the 80-bit rate 10, compression
        // type 4, and a 2-byte empty padded name, 24 bytes in all.
        const int commBytes = 2 + 4 + 2 + 10 + 4 + 2;   // ... compression type, empty name (padded)

        tag ("FORM");
        // The FORM size counts the AIFC tag, the FVER chunk (head plus 4), the COMM chunk (head
        // plus 24) and the SSND chunk (head, offset and block-size words, then the sound).
        out.writeIntBigEndian (4 + (8 + 4) + (8 + commBytes) + (8 + 8 + soundBytes));
        tag ("AIFC");
        tag ("FVER");
        out.writeIntBigEndian (4);
        out.writeIntBigEndian ((int) 0xa2805140);
        tag ("COMM");
        out.writeIntBigEndian (commBytes);
        out.writeShortBigEndian (1);                           // mono
        // The cast to int is only there to write the 32 bits big-endian. 0xffffffff comes out as
        // four 0xff bytes.
        out.writeIntBigEndian ((int) frameCount);
        out.writeShortBigEndian (16);
        const juce::uint8 rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };   // 80-bit 48000
        out.write (rate48k, sizeof (rate48k));
        tag ("NONE");
        out.writeShort (0);                                    // an empty name, padded to even
        tag ("SSND");
        // The SSND size includes the two 4-byte words for offset and block size that come before
        // the samples.
        out.writeIntBigEndian (8 + soundBytes);
        out.writeIntBigEndian (0);                             // offset
        out.writeIntBigEndian (0);                             // block size
        for (int i = 0; i < audio.getNumSamples(); ++i)
            out.writeShortBigEndian ((short) juce::roundToInt (audio.getSample (0, i) * 32767.0f));
        return out.getMemoryBlock();
    }

    /** A 16-bit mono WAV of the audio whose data chunk comes before its fmt chunk. */
    juce::MemoryBlock waveWithDataBeforeFormat (const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        juce::MemoryOutputStream out;
        auto tag = [&] (const char* fourCC) { out.write (fourCC, 4); };
        const int soundBytes = audio.getNumSamples() * 2;

        tag ("RIFF");
        // The RIFF size counts the WAVE tag, the data chunk, then the 16-byte fmt chunk, each
        // chunk with its 8-byte head.
        out.writeInt (4 + (8 + soundBytes) + (8 + 16));
        tag ("WAVE");
        // The data chunk is written before fmt: the order the tool must refuse with its own
        // message in ErrorsSayWhatIsWrongAndLeaveNoOutput.
        tag ("data");
        out.writeInt (soundBytes);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            out.writeShort ((short) juce::roundToInt (audio.getSample (0, i) * 32767.0f));
        tag ("fmt ");
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (1);
        out.writeInt ((int) sampleRate);
        out.writeInt ((int) sampleRate * 2);
        out.writeShort (2);
        out.writeShort (16);
        return out.getMemoryBlock();
    }

    /** The audio as a 16-bit FLAC file's bytes. */
    juce::MemoryBlock flacOf (const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        juce::MemoryBlock bytes;
        {
            juce::FlacAudioFormat flac;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                flac.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate,
                                      (unsigned int) audio.getNumChannels(), 16, {}, 0));
            // If no writer is made, bytes stays empty, and the FLAC test's size check stops there.
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return bytes;
    }

    /** Sets the sample count (36 bits) of a FLAC's stream header, the first metadata block. */
    void setFlacSampleCount (juce::MemoryBlock& flac, juce::uint64 count)
    {
        auto* bytes = static_cast<juce::uint8*> (flac.getData());
        // The count's top 4 bits share byte 21 with the field before them, whose high nibble is
        // kept. Bytes 22 to 25 take the low 32 bits, most significant first. For 2^35 + 4800000,
        // byte 21's low nibble becomes 8 and bytes 22 to 25 hold 4800000.
        bytes[21] = (juce::uint8) ((bytes[21] & 0xf0) | ((count >> 32) & 0x0f));
        for (int i = 0; i < 4; ++i)
            bytes[22 + i] = (juce::uint8) (count >> (24 - 8 * i));
    }

    void writeMidiFile (const juce::File& file, const juce::MidiMessageSequence& track)
    {
        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (960);   // at the default 120 bpm: 1920 ticks a second
        midiFile.addTrack (track);
        // JUCE's FileOutputStream writes after whatever a file already holds, so any old file is
        // deleted first and the MIDI file is replaced, not appended to.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        // This ASSERT ends only this helper when it fails. The calling test goes on to its next
        // line.
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    /** A file name as the bytes of this source file spell it (UTF-8). */
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        // A missing or unreadable file gives an empty block, which compares unequal to any earlier
        // output that had bytes.
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The names in a folder, hidden ones too, sorted. */
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        // The sort is case-sensitive, so names starting with '.' (the tool's temporary files) come
        // before lower-case ones. The expected lists in the tests follow that order.
        names.sort (false);
        return names;
    }

    /** A scratch folder per test, removed afterwards. */
    class RenderTool : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile gives an unused name in the system's temporary folder, and that name
            // is made a directory here. If this fails, the test body does not run.
            folder = juce::File::createTempFile ("marrowtide-render-test");
            ASSERT_TRUE (folder.createDirectory());
        }
        // Removes the folder with everything the test left in it, temporary files included.
        void TearDown() override { folder.deleteRecursively(); }

        juce::StringArray filesInFolder() const { return namesIn (folder); }

        /** The size of in.wav rendered, as a write failure's limits are set from it. */
        juce::int64 sizeOfARender() const
        {
            const auto file = folder.getChildFile ("whole.wav");
            // Renders with default parameters to a scratch name, then deletes the file again, so
            // the folder is as it was. The size sets the file-size and disk limits below just
            // under a full render.
            const auto run = runTool ({ path ("in.wav"), "-o", file.getFullPathName() });
            EXPECT_EQ (run.exitCode, 0u) << run.output;
            const auto size = file.getSize();
            file.deleteFile();
            return size;
        }

        // Names go through utf8, so the non-ASCII names in this source reach the tool as the same
        // bytes.
        juce::String path (const char* name) const { return folder.getChildFile (utf8 (name)).getFullPathName(); }

        juce::File folder;
    };
}

TEST_F (RenderTool, ErrorsSayWhatIsWrongAndLeaveNoOutput)
{
    // One tenth of a second of tone, mono.
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, toolRate, 4800), 1), toolRate);
    folder.getChildFile ("noise.wav").replaceWithText ("this is not audio");
    folder.getChildFile ("noise.mid").replaceWithText ("nor is this MIDI");
    const auto backwards = waveWithDataBeforeFormat (sine (4800), toolRate);
    folder.getChildFile ("backwards.wav").replaceWithData (backwards.getData(), backwards.getSize());

    struct Case { juce::StringArray arguments; const char* message; };
    // Each case gives one wrong argument or one bad file, paired with the words its message must
    // contain.
    const Case cases[] = {
        { { path ("in.wav"), "mainWheel=0.7" },               "unknown parameter ID \"mainWheel\"" },
        { { path ("in.wav"), "mainRange=5.5" },               "between 0 and 5" },
        { { path ("in.wav"), "mixerPar=-0.1" },               "between 0 and 1" },
        { { path ("in.wav"), "mixerPar=half" },               "not a number" },
        { { path ("missing.wav") },                           "no such file" },
        { { path ("noise.wav") },                             "cannot read" },
        { { path ("backwards.wav") },                         "its sound comes before the chunk that describes it" },
        { { path ("in.wav"), "--midi", path ("noise.mid") },  "cannot read the MIDI file" },
        { { path ("in.wav"), "--plugin", path ("Nowhere.vst3") }, "no Marrowtide.vst3 bundle" },
        { { path ("in.wav"), "--volume=11" },                 "unknown option" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        auto arguments = c.arguments;
        // -o out.wav goes last in each case. The listing check then shows that a refusal left
        // neither out.wav nor a temporary file, only the four names written above.
        arguments.addArray ({ "-o", path ("out.wav") });
        const auto run = runTool (arguments);
        // Any nonzero code passes; the message, not the code, tells the cases apart.
        EXPECT_NE (run.exitCode, 0u);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (filesInFolder(), (juce::StringArray { "backwards.wav", "in.wav", "noise.mid", "noise.wav" }));
    }
}

TEST_F (RenderTool, ASignalThatEndsARenderLeavesNoFileBehind)
{
    // Long enough that the render is still running when the signal comes.
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, toolRate, (int) (120 * toolRate)), 2), toolRate);

    struct Case { const char* name; int number; };
    // SIGRTMIN + 3 is worked out at run time, so it is built as a number here and given to kill as
    // one.
    const Case cases[] = {
        { "SIGINT", SIGINT },   { "SIGTERM", SIGTERM }, { "SIGHUP", SIGHUP },   { "SIGQUIT", SIGQUIT },
        { "SIGUSR1", SIGUSR1 }, { "SIGUSR2", SIGUSR2 }, { "SIGALRM", SIGALRM }, { "SIGXFSZ", SIGXFSZ },
        { "SIGVTALRM", SIGVTALRM }, { "SIGRTMIN+3", SIGRTMIN + 3 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Start the render, wait until its temporary output exists, then signal it
        // (no core file from the signals that would leave one).
        const auto script = "ulimit -c 0; cd '" + folder.getFullPathName() + "' || exit 1; "
                            "'" MARROWTIDE_RENDER_TOOL "' in.wav -o out.wav 2>/dev/null & pid=$!; "
                            "for i in $(seq 400); do ls -A | grep -q '^\\.mt' && break; sleep 0.025; done; "
                            "kill -" + juce::String (c.number) + " $pid; wait $pid; echo \"exit $?\"";
        // The shell runs the tool in the background and polls up to 400 times, 25 ms apart (10 s),
        // for a name starting with .mt. It then signals the tool and echoes the status that wait
        // reports.
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", script }));
        const auto output = shell.readAllProcessOutput();

        // A shell reports a child ended by a signal as 128 plus the signal's number.
        EXPECT_TRUE (output.contains ("exit " + juce::String (128 + c.number))) << output;   // ended by the signal
        // Only the input may remain: the temporary file is gone and no out.wav was made.
        EXPECT_EQ (filesInFolder(), (juce::StringArray { "in.wav" }));
    }
}

TEST_F (RenderTool, ASignalAsTheTemporaryNameTurnsOutTakenLeavesTheFileThatTookIt)
{
    // The preloaded library gives the temporary name the tool chose to another
    // file, then sends SIGTERM, as the tool creates that file: the signal must
    // not delete a file that was never the tool's.
    writeSine (folder.getChildFile ("in.wav"), 4800);
    // $0 carries the preloaded library's path and "$@" the tool and its arguments. ASan's
    // link-order check is turned off, keeping any options already set, so a sanitizer build of the
    // tool still starts with another library preloaded.
    const auto script = "LD_PRELOAD=\"$0\" ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" "
                        "\"$@\" 2>/dev/null; echo \"exit $?\"";
    const auto run = runChild ({ "/bin/sh", "-c", script, MARROWTIDE_NAME_TAKEN_AT_CREATION,
                                 MARROWTIDE_RENDER_TOOL, path ("in.wav"), "-o", path ("out.wav") });
    // The SIGTERM that the library raises inside open must still end the tool.
    EXPECT_TRUE (run.output.contains ("exit " + juce::String (128 + SIGTERM))) << run.output;

    const auto names = filesInFolder();
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (" ").toStdString();
    // The .mt name sorts first. It must still hold the text the library wrote, so the tool's
    // cleanup left it alone.
    EXPECT_TRUE (names[0].startsWith (".mt")) << names[0];
    EXPECT_EQ (names[1], "in.wav");
    EXPECT_EQ (folder.getChildFile (names[0]).loadFileAsString(), "another program's file");
}

TEST_F (RenderTool, AReaderOfItsMessagesGoingAwayDoesNotEndTheRender)
{
    // Progress lines come all through a render longer than five seconds; the
    // pipe closes after the first of them.
    const int inputLength = (int) (5.5 * toolRate);
    // Longer than five seconds, so the tool prints progress lines.
    writeSine (folder.getChildFile ("in.wav"), inputLength);

    // This uses bash for PIPESTATUS, which gives the tool's status rather than head's. head exits
    // after the first line, so the tool's later progress writes go to a pipe that nobody reads.
    const auto script = "'" MARROWTIDE_RENDER_TOOL "' '" + path ("in.wav") + "' -o '" + path ("out.wav")
                        + "' 2>&1 | head -n 1; echo \"exit ${PIPESTATUS[0]}\"";
    const auto run = runChild ({ "/bin/bash", "-c", script });
    // Exit 0 and a full-length output show that the closed pipe ended neither the tool nor its
    // render.
    EXPECT_TRUE (run.output.contains ("exit 0")) << run.output;
    EXPECT_EQ (filesInFolder(), (juce::StringArray { "in.wav", "out.wav" }));
    EXPECT_EQ (readWav (folder.getChildFile ("out.wav")).audio.getNumSamples(), inputLength + latency);
}

TEST_F (RenderTool, RendersAFileShiftedWithOrWithoutItsLatency)
{
    const int inputLength = (int) (1.5 * toolRate);
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, toolRate, inputLength), 1), toolRate);

    // +5 semitones at the 12-semitone range.
    const juce::StringArray shift { "mainRange=3", "mainWheelPar=0.9166667" };
    // Both renders get the same shift; only --trim-latency differs between them.
    juce::StringArray fullArguments { path ("in.wav"), "-o", path ("full.wav") };
    fullArguments.addArray (shift);
    auto full = runTool (fullArguments);
    ASSERT_EQ (full.exitCode, 0u) << full.output;
    // The tool's report names the output file by the path given.
    EXPECT_TRUE (full.output.contains (path ("full.wav"))) << full.output;
    juce::StringArray trimmedArguments { path ("in.wav"), "--trim-latency", "-o", path ("trimmed.wav") };
    trimmedArguments.addArray (shift);
    auto trimmed = runTool (trimmedArguments);
    ASSERT_EQ (trimmed.exitCode, 0u) << trimmed.output;

    const auto withLatency = readWav (folder.getChildFile ("full.wav"));
    const auto withoutLatency = readWav (folder.getChildFile ("trimmed.wav"));
    ASSERT_EQ (withLatency.audio.getNumChannels(), 1);
    EXPECT_EQ (withLatency.sampleRate, toolRate);
    // With no --float the output has 24-bit samples.
    EXPECT_EQ (withLatency.bitsPerSample, 24u);
    // The untrimmed output is the input's length plus latency; the trimmed one is exactly the
    // input's length.
    EXPECT_EQ (withLatency.audio.getNumSamples(), inputLength + latency);
    EXPECT_EQ (withoutLatency.audio.getNumSamples(), inputLength);

    // The wheel is on its target from the first sample: the tone is at its
    // shifted pitch in the first tenth of a second after the latency already
    // (a wheel gliding there from the centre would take far longer).
    const double expected = 440.0 * signals::toneShiftFactor (5.0, latency);
    // The early window starts 1024 samples after the latency and lasts 4800 samples.
    const int earlyFrom = latency + 1024;
    const double early = signals::zeroCrossingFrequency (hosted::channel (withLatency.audio, 0), earlyFrom,
                                                         earlyFrom + (int) (0.1 * toolRate), toolRate);
    EXPECT_NEAR (signals::cents (early, expected), 0.0, 1.0) << "measured " << early << " Hz";
    // The long measurement starts 4096 samples past the latency and runs to the input's length.
    const int from = latency + 4096, length = inputLength - from;
    const double measured = signals::zeroCrossingFrequency (hosted::channel (withLatency.audio, 0), from, from + length, toolRate);
    EXPECT_NEAR (signals::cents (measured, expected), 0.0, 1.0) << "measured " << measured << " Hz";

    // Trimming drops exactly the latency and changes nothing else.
    int mismatches = 0;
    // Sample i of the trimmed file must equal sample i + latency of the full one, bit for bit.
    for (int i = 0; i < inputLength; ++i)
        mismatches += withoutLatency.audio.getSample (0, i) != withLatency.audio.getSample (0, i + latency) ? 1 : 0;
    EXPECT_EQ (mismatches, 0);

    // No temporary file is left by either render.
    EXPECT_EQ (filesInFolder(), (juce::StringArray { "full.wav", "in.wav", "trimmed.wav" }));
}

TEST_F (RenderTool, RangeAndWheelGivenTogetherBothHold)
{
    // A range change rescales the wheel to keep its shift; given together on
    // the command line, the wheel value given must still be the one in force.
    const int inputLength = (int) toolRate;
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, toolRate, inputLength), 1), toolRate);

    struct Case { const char* range; const char* wheel; double semitones; };
    // In each command line the wheel comes before the range. At range 4 the wheel's top must give
    // +12 semitones; at range 0 its bottom must give −1.
    const Case cases[] = { { "mainRange=4", "mainWheelPar=1", 12.0 }, { "mainRange=0", "mainWheelPar=0", -1.0 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        const auto run = runTool ({ path ("in.wav"), c.wheel, c.range, "--trim-latency", "-o", path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0u) << run.output;
        const auto out = readWav (folder.getChildFile ("out.wav"));
        // The output is trimmed, so it is inputLength samples long. The window starts 4096 samples
        // in and stops latency samples short of the end.
        const int from = 4096, length = inputLength - latency - from;
        const double measured = signals::zeroCrossingFrequency (hosted::channel (out.audio, 0), from, from + length, toolRate);
        EXPECT_NEAR (signals::cents (measured, 440.0 * signals::toneShiftFactor (c.semitones, latency)), 0.0, 1.0)
            << "measured " << measured << " Hz";
    }
}

TEST_F (RenderTool, MidiFileNotesPlayAtTheirTimes)
{
    const int inputLength = (int) (1.5 * toolRate);
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, toolRate, inputLength), 2), toolRate);

    // Multi mode; a G above middle C (+7 semitones) from 0.125 s on.
    juce::MidiMessageSequence track;
    // 240 ticks at 1920 a second is 0.125 s. The note-off at 3840 ticks falls at 2 s, after the
    // 1.5 s input, so the note holds for the whole render.
    track.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 240.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 67), 960.0 * 4);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);   // at the default 120 bpm: 1920 ticks a second
    midiFile.addTrack (track);
    {
        // The folder is new, so the stream has no earlier file to append to.
        juce::FileOutputStream stream (folder.getChildFile ("notes.mid"));
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    // midiOptions=0 puts the plug-in in multi mode, as the comment above the track says.
    const auto run = runTool ({ path ("in.wav"), "--midi", path ("notes.mid"), "midiOptions=0",
                                "--trim-latency", "-o", path ("out.wav") });
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    const auto out = readWav (folder.getChildFile ("out.wav"));
    ASSERT_EQ (out.audio.getNumChannels(), 2);

    // Silent until the note (plus the note's own start delay of one latency, trimmed here).
    const int noteAt = (int) (0.125 * toolRate);
    // The first noteAt − 64 samples must be exactly zero; the 64 leave a margin before the note.
    EXPECT_EQ (signals::peak (hosted::channel (out.audio, 0), 0, noteAt - 64), 0.0f);
    // Measuring starts a fifteenth of a second (3200 samples) plus 4096 more after the note and
    // ends at one second. Loudness is taken from channel 0 and pitch from channel 1.
    const int from = noteAt + (int) (toolRate / 15.0) + 4096, length = (int) (1.0 * toolRate) - from;
    EXPECT_GT (signals::rms (hosted::channel (out.audio, 0), from, from + length), 0.1f);
    const double measured = signals::zeroCrossingFrequency (hosted::channel (out.audio, 1), from, from + length, toolRate);
    EXPECT_NEAR (signals::cents (measured, 440.0 * signals::toneShiftFactor (7.0, latency)), 0.0, 1.0)
        << "measured " << measured << " Hz";
}

TEST_F (RenderTool, PitchSnapQuantisesAMidiPitchBendWithNoEditor)
{
    // A bend that glides up and ends between two semitones, 2.79 above; the
    // wheel follows it quickly (full gravity, no inertia). Snapped, the pitch
    // lands on the whole step below, +2, as an open editor's snap would put it.
    const int inputLength = (int) (1.5 * toolRate);
    writeWav (folder.getChildFile ("in.wav"), hosted::buffer (signals::sine (440.0, toolRate, inputLength), 1), toolRate);
    juce::MidiMessageSequence bend;
    for (int i = 0; i <= 8; ++i)
        bend.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (12000 - 8192) * i / 8), 24.0 * i);
    writeMidiFile (folder.getChildFile ("bend.mid"), bend);

    // 12000 of 16383 is 0.7325 of the wheel's travel, 0.2325 above centre. Times 12 that is about
    // 2.79 semitones.
    const double unsnapped = (12000.0 / 16383.0 - 0.5) * 12.0;
    struct Case { const char* snap; double semitones; };
    for (const auto& c : { Case { "mainSnap=1", 2.0 }, Case { "mainSnap=0", unsnapped } })
    {
        SCOPED_TRACE (c.snap);
        const auto run = runTool ({ path ("in.wav"), "--midi", path ("bend.mid"), c.snap, "mainGravityPar=1",
                                    "mainInertiaPar=0", "--trim-latency", "-o", path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0u) << run.output;
        const auto out = readWav (folder.getChildFile ("out.wav"));
        // Measuring starts at 0.5 s, well after the 0.1 s glide, and stops latency samples short
        // of the trimmed output's end.
        const int from = (int) (0.5 * toolRate), to = inputLength - latency;
        const double measured = signals::zeroCrossingFrequency (hosted::channel (out.audio, 0), from, to, toolRate);

        // On the expected shift within a cent (the hops' own interval error is
        // in toneShiftFactor), and so 79 cents away from the other case's.
        EXPECT_NEAR (signals::cents (measured, 440.0 * signals::toneShiftFactor (c.semitones, latency)), 0.0, 1.0)
            << "measured " << measured << " Hz";
    }
}

TEST_F (RenderTool, RendersTheDemoWithoutAnInput)
{
    // No input file is given, so the tool renders its demo; --float asks for floating-point
    // samples, which is checked below.
    const auto run = runTool ({ "--float", "mainWheelPar=0.9166667", "-o", path ("demo.wav") });
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains ("Output: " + path ("demo.wav"))) << run.output;

    const auto demo = readWav (folder.getChildFile ("demo.wav"));
    EXPECT_EQ (demo.audio.getNumChannels(), 2);
    EXPECT_EQ (demo.sampleRate, toolRate);
    EXPECT_TRUE (demo.floatingPoint);
    // The demo must last more than three seconds.
    EXPECT_GT (demo.audio.getNumSamples(), (int) (3 * toolRate));
    // Loudness is measured only after the latency, where the output has started.
    EXPECT_GT (signals::rms (hosted::channel (demo.audio, 0), latency, demo.audio.getNumSamples()), 0.01f);
    EXPECT_EQ (filesInFolder(), (juce::StringArray { "demo.wav" }));
}

TEST_F (RenderTool, AnOutputThatIsTheInputUnderAnotherNameIsRefused)
{
    const auto input = folder.getChildFile ("in.wav");
    writeSine (input, 4800);
    juce::MemoryBlock original;
    ASSERT_TRUE (input.loadFileAsData (original));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_EQ (::symlink (input.getFullPathName().toRawUTF8(), path ("link.wav").toRawUTF8()), 0);
    // A hard link shares the input's inode, so a check that compares names alone would miss it.
    ASSERT_EQ (::link (input.getFullPathName().toRawUTF8(), path ("hard.wav").toRawUTF8()), 0);

    // The tool runs in the scratch folder, so that /proc/self/cwd is it.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // Relative output names are resolved from here, while the input is given as a full path.
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());

    // All five spellings name the same file as the input.
    const char* spellings[] = { "in.wav", "link.wav", "hard.wav", "sub/../in.wav", "/proc/self/cwd/in.wav" };
    for (auto* output : spellings)
    {
        SCOPED_TRACE (output);
        const auto run = runTool ({ path ("in.wav"), "mainWheelPar=0.75", "-o", output });
        EXPECT_NE (run.exitCode, 0u);
        EXPECT_TRUE (run.output.contains ("would overwrite the input")) << run.output;

        juce::MemoryBlock after;
        EXPECT_TRUE (input.loadFileAsData (after));
        // The input must be byte for byte as written, and no output or temporary file may appear.
        EXPECT_TRUE (after == original);
        EXPECT_EQ (filesInFolder(), (juce::StringArray { "hard.wav", "in.wav", "link.wav", "sub" }));
    }
    // The previous working directory comes back so later tests resolve paths as before.
    previous.setAsCurrentWorkingDirectory();
}

TEST_F (RenderTool, AnOutputThatNamesTheMidiFileOrThePlugInIsRefused)
{
    namespace fs = std::filesystem;
    writeSine (folder.getChildFile ("in.wav"), 4800);
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0.0);
    writeMidiFile (folder.getChildFile ("notes.mid"), notes);
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    // The relative target is resolved in the link's own folder, which is the scratch folder.
    fs::create_symlink ("notes.mid", path ("link.mid").toStdString());
    // A copy of the bundle, so that a tool that writes over it spoils no build.
    const auto bundle = folder.getChildFile ("Marrowtide.vst3");
    // The built bundle is copied whole into the scratch folder.
    ASSERT_TRUE (juce::File (MARROWTIDE_VST3_BUNDLE).copyDirectoryTo (bundle));
    const char* module = "Marrowtide.vst3/Contents/x86_64-linux/Marrowtide.so";
    ASSERT_TRUE (folder.getChildFile (module).existsAsFile());
    // The hard link gives the module a second name outside the bundle.
    ASSERT_EQ (::link (path (module).toRawUTF8(), path ("module-link.so").toRawUTF8()), 0);

    // A file written over or replaced changes its inode, size or time (cheaper
    // than reading the module's megabytes at every case).
    auto identity = [] (const juce::File& file)
    {
        // status starts zero-filled, so a stat that fails yields zeros, which differ from the
        // recorded identity of a file that existed.
        struct stat status {};
        ::stat (file.getFullPathName().toRawUTF8(), &status);
        // Inode, size and modification time to the nanosecond, joined into one string that
        // compares whole.
        return juce::String ((juce::int64) status.st_ino) + " " + juce::String ((juce::int64) status.st_size) + " "
               + juce::String ((juce::int64) status.st_mtim.tv_sec) + "." + juce::String (status.st_mtim.tv_nsec);
    };
    const std::vector<juce::File> inputs { folder.getChildFile ("notes.mid"), folder.getChildFile (module) };
    std::vector<juce::String> before;
    for (auto& file : inputs)
        before.push_back (identity (file));

    struct Case { const char* output; const char* message; };
    const Case cases[] = {
        { "notes.mid",                                              "would overwrite the MIDI file" },
        { "link.mid",                                               "would overwrite the MIDI file" },
        { "sub/../notes.mid",                                       "would overwrite the MIDI file" },
        { "/proc/self/cwd/notes.mid",                               "would overwrite the MIDI file" },
        { "Marrowtide.vst3/Contents/../Contents/x86_64-linux/Marrowtide.so", "would overwrite a file of the plug-in" },
        { "module-link.so",                                         "would overwrite a file of the plug-in" },
    };

    // In the scratch folder, so that /proc/self/cwd is it.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        // The input, the MIDI file and the copied bundle are all relative to the scratch folder;
        // only the output's spelling changes from case to case.
        const auto run = runTool ({ "in.wav", "--midi", "notes.mid", "--plugin", "Marrowtide.vst3", "-o", c.output });
        // Exit code 2 is required here, apart from whatever code a refusal of the input gives.
        EXPECT_EQ (run.exitCode, 2u) << "not the exit code of the input's refusal";
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // Neither the MIDI file nor the module may be changed, and nothing new may appear in the
        // folder.
        for (size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ (identity (inputs[i]), before[i]) << inputs[i].getFullPathName();
        EXPECT_EQ (filesInFolder(),
                   (juce::StringArray { "Marrowtide.vst3", "in.wav", "link.mid", "module-link.so", "notes.mid", "sub" }));
    }
    previous.setAsCurrentWorkingDirectory();
}

TEST_F (RenderTool, NamesThatAreNotAsciiAreTakenAsGiven)
{
    namespace fs = std::filesystem;
    writeSine (folder.getChildFile (utf8 ("café.wav")), 4800);
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0.0);
    writeMidiFile (folder.getChildFile (utf8 ("thème.mid")), notes);
    ASSERT_TRUE (folder.getChildFile (utf8 ("greffons été")).createDirectory());
    // The built bundle is reached through a link inside a folder whose name has a space and
    // accents.
    fs::create_symlink (MARROWTIDE_VST3_BUNDLE, path ("greffons été/Marrowtide.vst3").toStdString());

    const auto run = runTool ({ path ("café.wav"), "--midi", path ("thème.mid"), "--plugin",
                                path ("greffons été/Marrowtide.vst3"), "midiOptions=0", "-o", path ("née.wav") });
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    // Messages must carry the names byte for byte as they were given.
    EXPECT_TRUE (run.output.contains ("Rendered " + path ("café.wav") + " through " + path ("greffons été/Marrowtide.vst3")))
        << run.output;
    EXPECT_TRUE (run.output.contains ("Output: " + path ("née.wav"))) << run.output;
    EXPECT_EQ (filesInFolder(), (juce::StringArray { utf8 ("café.wav"), utf8 ("greffons été"), utf8 ("née.wav"),
                                                     utf8 ("thème.mid") }));
    EXPECT_EQ (readWav (folder.getChildFile (utf8 ("née.wav"))).audio.getNumSamples(), 4800 + latency);

    // Errors name the files as given too.
    struct Case { juce::StringArray arguments; juce::String message; };
    const Case cases[] = {
        { { path ("absent é.wav") },                        "cannot read " + path ("absent é.wav") + ": no such file" },
        { { path ("café.wav"), "--midi", path ("absent é.mid") }, "cannot read the MIDI file " + path ("absent é.mid") },
        { { path ("café.wav"), "-o", path ("café.wav") },   "would overwrite the input " + path ("café.wav") },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        auto arguments = c.arguments;
        // The case with its own -o keeps it; the others get an output name that is also not ASCII.
        if (! arguments.contains ("-o"))
            arguments.addArray ({ "-o", path ("autre é.wav") });
        const auto failed = runTool (arguments);
        EXPECT_NE (failed.exitCode, 0u);
        EXPECT_TRUE (failed.output.contains (c.message)) << failed.output;
        // Still 4 names: a failed run added neither an output nor a temporary file.
        EXPECT_EQ (filesInFolder().size(), 4);
    }
}

TEST_F (RenderTool, TheLongestOutputNameTheFileSystemTakesWorks)
{
    writeSine (folder.getChildFile ("in.wav"), 4800);

    // NAME_MAX is 255 bytes; a name in two-byte characters too.
    juce::String eAcute;
    // 125 é characters are 250 bytes in UTF-8.
    for (int i = 0; i < 125; ++i)
        eAcute << utf8 ("é");
    // 250, 255 and 255 bytes: 246 + 4, 251 + 4, and 250 bytes of é plus the 5 of "x.wav".
    const juce::String names[] = { juce::String::repeatedString ("x", 246) + ".wav",
                                   juce::String::repeatedString ("x", 251) + ".wav",
                                   eAcute + "x.wav" };
    for (auto& name : names)
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        // Guards the arithmetic above: no name may pass NAME_MAX.
        ASSERT_LE (name.getNumBytesAsUTF8(), 255u);
        const auto output = folder.getChildFile (name);
        const auto run = runTool ({ path ("in.wav"), "-o", output.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0u) << run.output;
        // Only the input and the output remain, so any temporary name the tool used in this folder
        // fit the limit too and was removed.
        EXPECT_EQ (filesInFolder(), (juce::StringArray { "in.wav", name }));
        EXPECT_EQ (readWav (output).audio.getNumSamples(), 4800 + latency);
        // Deleted, so the next case's listing holds only its own name.
        output.deleteFile();
    }
}

namespace
{
    /** A write that failed: exit 1 with the output and the system's reason,
        nothing said to be rendered, no temporary file, the earlier output as it was. */
    void expectFailedWrite (const ChildRun& run, const juce::File& output, const char* reason,
                            const juce::MemoryBlock& earlier, const juce::StringArray& namesAfter)
    {
        EXPECT_EQ (run.exitCode, 1u) << run.output;
        // reason is the system's wording for the error, matched after the output's full path and a
        // colon.
        EXPECT_TRUE (run.output.contains ("cannot write " + output.getFullPathName() + ": " + reason)) << run.output;
        EXPECT_FALSE (run.output.contains ("Rendered")) << run.output;
        // The names in the output's folder must be exactly namesAfter: no temporary file and no
        // extra output.
        EXPECT_EQ (namesIn (output.getParentDirectory()), namesAfter);
        EXPECT_TRUE (bytesOf (output) == earlier) << "the earlier output changed";
    }
}

TEST_F (RenderTool, AFileSizeLimitEndsTheRenderWithAnErrorAndKeepsTheEarlierOutput)
{
    writeSine (folder.getChildFile ("in.wav"), (int) toolRate);
    const auto renderSize = sizeOfARender();
    const auto output = folder.getChildFile ("out.wav");
    // A short earlier file stands at the output path; a failed write must leave it as it was.
    ASSERT_TRUE (output.replaceWithText ("an earlier render"));
    const auto earlier = bytesOf (output);

    // With SIGXFSZ ignored, a write past the limit fails (EFBIG) instead of
    // ending the tool. ulimit -f counts 512-byte blocks.
    struct Case { const char* when; juce::int64 limitInBlocks; };
    const Case cases[] = {
        { "during the render",  64 },
        { "in its last write",  (renderSize - 1) / 512 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.when);
        // The limit arrives as $0 and the tool with its arguments as "$@". An ignored signal stays
        // ignored across exec, so the tool starts with XFSZ ignored and its write fails with EFBIG
        // instead of killing it.
        const auto run = runChild ({ "/bin/sh", "-c", "ulimit -f \"$0\" && trap '' XFSZ && exec \"$@\"",
                                     juce::String (c.limitInBlocks), MARROWTIDE_RENDER_TOOL,
                                     path ("in.wav"), "-o", output.getFullPathName() });
        expectFailedWrite (run, output, "File too large", earlier, { "in.wav", "out.wav" });
    }
}

TEST_F (RenderTool, AFullDiskEndsTheRenderWithAnErrorAndKeepsTheEarlierOutput)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root";

    writeSine (folder.getChildFile ("in.wav"), (int) toolRate);
    const auto renderSize = sizeOfARender();
    // The mount point sits in the scratch folder, which TearDown removes.
    const auto disk = folder.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory());
    const auto output = disk.getChildFile ("out.wav");

    // tmpfs counts whole pages; the earlier output takes one of them.
    constexpr juce::int64 page = 4096;
    struct Case { const char* when; juce::int64 pages; };
    // 16 pages (64 KiB) run out partway. 1 + (renderSize − 1) / 4096 is renderSize rounded up to
    // whole pages, and the earlier output takes one of them, so space runs short only at the end.
    // A 150,000-byte render gets 37 pages, which leaves 36 (147,456 bytes) once the earlier file
    // has its page.
    const Case cases[] = {
        { "during the render", 16 },
        { "in its last write", 1 + (renderSize - 1) / page },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.when);
        const auto size = "size=" + juce::String (c.pages * page);
        // Each case gets a fresh tmpfs. If mounting fails the test is skipped, before any Unmount
        // exists to undo it.
        if (::mount ("tmpfs", disk.getFullPathName().toRawUTF8(), "tmpfs", 0, size.toRawUTF8()) != 0)
            GTEST_SKIP() << "could not mount a small tmpfs: " << std::strerror (errno);
        struct Unmount
        {
            juce::File where;
            // The detached unmount runs however the iteration ends, so the next case mounts on the
            // bare directory again.
            ~Unmount() { ::umount2 (where.getFullPathName().toRawUTF8(), MNT_DETACH); }
        } unmount { disk };

        // The earlier output is written after mounting, so it lives on the small file system and
        // takes its page there.
        ASSERT_TRUE (output.replaceWithText ("an earlier render"));
        const auto earlier = bytesOf (output);
        const auto run = runTool ({ path ("in.wav"), "-o", output.getFullPathName() });
        // Only out.wav may be on the disk.
        expectFailedWrite (run, output, "No space left on device", earlier, { "out.wav" });
    }
}

TEST_F (RenderTool, AnOutputThatCannotBeWrittenIsRefusedBeforeAnythingIsLoaded)
{
    writeSine (folder.getChildFile ("in.wav"), 4800);
    ASSERT_TRUE (folder.getChildFile ("out").createDirectory());

    // The bundle named does not exist: an error about the output shows that
    // the output was checked before the plug-in was looked for.
    struct Case { const char* output; const char* message; };
    const Case cases[] = {
        { "out",             "it is a folder" },
        { "missing/out.wav", "the folder does not exist" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        // The bundle named does not exist, so any error about it would mean the tool looked for
        // the plug-in first.
        const auto run = runTool ({ path ("in.wav"), "--plugin", path ("Nowhere.vst3"), "-o", path (c.output) });
        EXPECT_NE (run.exitCode, 0u);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // The output's error must come alone: nothing may name the missing bundle.
        EXPECT_FALSE (run.output.contains ("Nowhere.vst3")) << run.output;
        EXPECT_EQ (filesInFolder(), (juce::StringArray { "in.wav", "out" }));
        // The out folder stays empty, so no temporary file was made inside it either.
        EXPECT_EQ (folder.getChildFile ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F (RenderTool, OnlyARegularFileIsReplacedAndASymlinkStays)
{
    namespace fs = std::filesystem;
    writeSine (folder.getChildFile ("in.wav"), 4800);
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    folder.getChildFile ("sub/old.wav").replaceWithText ("an older render");
    ASSERT_EQ (::mkfifo (path ("out.fifo").toRawUTF8(), 0600), 0);
    // Devices through a link only: the tool must never get the chance to replace /dev/null itself.
    fs::create_symlink ("/dev/null", path ("null.wav").toStdString());
    // A relative target is resolved in the link's folder, so this names the FIFO beside it.
    fs::create_symlink ("out.fifo", path ("fifo.wav").toStdString());
    fs::create_symlink (path ("sub/old.wav").toStdString(), path ("old.wav").toStdString());
    fs::create_symlink ("sub/chain.wav", path ("chain.wav").toStdString());       // a chain, relative,
    fs::create_symlink ("new.wav", path ("sub/chain.wav").toStdString());         // to a file not there yet

    struct Refused { const char* output; const char* message; };
    const Refused refused[] = {
        { "out.fifo", "it is a FIFO" },
        { "fifo.wav", "it is a FIFO" },
        { "null.wav", "it is a device" },
    };
    for (auto& c : refused)
    {
        SCOPED_TRACE (c.output);
        // Each of the three must be refused with the type it finds at the end of any link.
        const auto run = runTool ({ path ("in.wav"), "-o", path (c.output) });
        EXPECT_NE (run.exitCode, 0u);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
    // The FIFO and /dev/null must still be what they were: the refusals replaced neither.
    EXPECT_TRUE (fs::is_fifo (path ("out.fifo").toStdString()));
    EXPECT_TRUE (fs::is_character_file ("/dev/null"));

    // One output goes through an absolute link, the other through a two-link chain to a file not
    // yet there. Both renders must succeed.
    for (auto* output : { "old.wav", "chain.wav" })
    {
        SCOPED_TRACE (output);
        const auto run = runTool ({ path ("in.wav"), "-o", path (output) });
        EXPECT_EQ (run.exitCode, 0u) << run.output;
    }
    // Every link is still a link, so the tool wrote to the final target instead of putting a file
    // where the link was.
    for (auto* link : { "null.wav", "fifo.wav", "old.wav", "chain.wav", "sub/chain.wav" })
        EXPECT_TRUE (fs::is_symlink (path (link).toStdString())) << link;
    EXPECT_EQ (readWav (folder.getChildFile ("sub/old.wav")).audio.getNumSamples(), 4800 + latency);
    // chain.wav leads to sub/chain.wav, which leads to new.wav in sub, so this file was made by
    // the chain's render.
    EXPECT_EQ (readWav (folder.getChildFile ("sub/new.wav")).audio.getNumSamples(), 4800 + latency);
    EXPECT_EQ (filesInFolder(),
               (juce::StringArray { "chain.wav", "fifo.wav", "in.wav", "null.wav", "old.wav", "out.fifo", "sub" }));
    // sub holds old.wav, chain.wav and new.wav, and nothing else.
    EXPECT_EQ (folder.getChildFile ("sub").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}

TEST_F (RenderTool, AFlacRendersWhatItHoldsAndSaysWhenItIsShort)
{
    // The FLAC's own samples, as float WAV, give the render to expect.
    const int held = 12000;
    // 12000 frames are 0.25 s at 48 kHz.
    auto flac = flacOf (sine (held), toolRate);
    // 42 bytes are "fLaC", one block head and the 34-byte stream header, so a larger file holds at
    // least some frames.
    ASSERT_GT (flac.getSize(), 42u);
    ASSERT_EQ (std::memcmp (flac.getData(), "fLaC", 4), 0);
    ASSERT_TRUE (folder.getChildFile ("sound.flac").replaceWithData (flac.getData(), flac.getSize()));
    {
        juce::FlacAudioFormat format;
        // The true argument asks the reader to delete the stream if opening fails.
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::FileInputStream (folder.getChildFile ("sound.flac")), true));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, held);
        juce::AudioBuffer<float> samples (1, held);
        reader->read (&samples, 0, held, 0, true, false);
        // Saved as a float WAV, so the reference render starts from exactly the samples the FLAC
        // decodes to.
        writeWav (folder.getChildFile ("sound.wav"), samples, toolRate);
    }
    const auto reference = runTool ({ path ("sound.wav"), "mainWheelPar=0.75", "-o", path ("reference.wav") });
    ASSERT_EQ (reference.exitCode, 0u) << reference.output;
    const auto expected = readWav (folder.getChildFile ("reference.wav"));
    ASSERT_EQ (expected.audio.getNumSamples(), held + latency);

    // Whole, and with a header claiming 24 hours, or more than 32 bits hold.
    struct Case { const char* name; juce::uint64 claimedFrames; };
    // 0xfffffff0 frames at 48 kHz come to about 89,478 s, close to 25 hours. The third claim needs
    // more than 32 bits: 2^35 plus 100 s of frames (4,800,000).
    const Case cases[] = {
        { "whole",                    (juce::uint64) held },
        { "claiming 24 h",            0xfffffff0u },
        { "claiming beyond 32 bits",  ((juce::uint64) 1 << 35) + (juce::uint64) (100 * toolRate) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same bytes are used each time, with only the header's count changed in place. The
        // cut-in-half case after the loop sets it back to the true count.
        setFlacSampleCount (flac, c.claimedFrames);
        ASSERT_TRUE (folder.getChildFile ("in.flac").replaceWithData (flac.getData(), flac.getSize()));

        // The 120 s guard ends a run that tries to render the claimed length.
        const auto run = runToolWithin ({ path ("in.flac"), "mainWheelPar=0.75", "-o", path ("out.wav") }, 120);
        ASSERT_EQ (run.exitCode, 0u) << run.output;
        // Only a claim above the 12000 frames held should bring the shortness message; "whole"
        // must not.
        const auto claimsMore = c.claimedFrames > (juce::uint64) held;
        EXPECT_EQ (run.output.contains ("shorter than its header says: it holds " + juce::String (held)
                                        + " sample frames (0.25 s) of the " + juce::String ((juce::int64) c.claimedFrames)
                                        + " its header claims"), claimsMore) << run.output;

        const auto out = readWav (folder.getChildFile ("out.wav"));
        ASSERT_EQ (out.audio.getNumSamples(), expected.audio.getNumSamples());
        // Bit for bit the same as the render of the decoded samples, so the extra claim added
        // nothing and dropped nothing.
        EXPECT_EQ (samplesThatDiffer (out.audio, expected.audio), 0);
    }

    // Cut in half: only the frames that survive whole are rendered, and it says so.
    setFlacSampleCount (flac, (juce::uint64) held);
    // Only the first half of the bytes is written, so the file ends inside its frames.
    ASSERT_TRUE (folder.getChildFile ("in.flac").replaceWithData (flac.getData(), flac.getSize() / 2));
    const auto run = runToolWithin ({ path ("in.flac"), "mainWheelPar=0.75", "-o", path ("out.wav") }, 120);
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    // The number right after the phrase is read as the frames rendered. It must be above zero and
    // below the 12000 held.
    const auto said = run.output.fromFirstOccurrenceOf ("shorter than its header says: it holds ", false, false);
    const int rendered = said.getIntValue();
    EXPECT_TRUE (said.contains (" of the " + juce::String (held) + " its header claims")) << run.output;
    ASSERT_GT (rendered, 0) << run.output;
    ASSERT_LT (rendered, held) << run.output;
    const auto out = readWav (folder.getChildFile ("out.wav"));
    // The output is the surviving frames plus latency, no longer.
    ASSERT_EQ (out.audio.getNumSamples(), rendered + latency);
    int differ = 0;
    for (int i = 0; i < rendered; ++i)   // up to there the input is the same
        differ += out.audio.getSample (0, i) != expected.audio.getSample (0, i) ? 1 : 0;
    EXPECT_EQ (differ, 0);
}

TEST_F (RenderTool, AFileShorterThanItsHeaderClaimsRendersWhatItHolds)
{
    // Each damaged file holds these frames; rendered, it must give exactly
    // what a sound file of just these frames gives, and say it was short.
    const int held = 12000;
    const auto audio = sine (held);
    // The reference WAV comes from the same writer with a true claim, so its samples match those
    // in the damaged files exactly.
    const auto sound = waveWithClaimedLength (audio, toolRate, (juce::uint64) held, false);
    ASSERT_TRUE (folder.getChildFile ("sound.wav").replaceWithData (sound.getData(), sound.getSize()));
    const auto reference = runTool ({ path ("sound.wav"), "mainWheelPar=0.75", "-o", path ("reference.wav") });
    ASSERT_EQ (reference.exitCode, 0u) << reference.output;
    // An honest header brings no shortness message.
    EXPECT_FALSE (reference.output.contains ("shorter")) << reference.output;
    const auto expected = readWav (folder.getChildFile ("reference.wav"));
    ASSERT_EQ (expected.audio.getNumSamples(), held + latency);

    struct Case { const char* name; const char* file; juce::MemoryBlock bytes; juce::uint64 claimedFrames; };
    // The claims: one second (48,000 frames) for a file cut off while written; 0x7ffffff0 frames,
    // about 12.4 h, in plain RIFF with its size field clamped; 17,280,000,000 frames (100 h),
    // carried only in ds64; and 0xffffffff in AIFF-C.
    const Case cases[] = {
        { "cut off while written", "damaged.wav", waveWithClaimedLength (audio, toolRate, (juce::uint64) toolRate, false),
          (juce::uint64) toolRate },
        { "a RIFF header claiming 12 h", "damaged.wav", waveWithClaimedLength (audio, toolRate, 0x7ffffff0u, false),
          0x7ffffff0u },
        { "an RF64 header claiming 100 h", "damaged.wav",
          waveWithClaimedLength (audio, toolRate, (juce::uint64) (100 * 3600 * toolRate), true),
          (juce::uint64) (100 * 3600 * toolRate) },
        // A frame count that reads as -1 when taken as signed.
        { "an AIFF-C header claiming 0xffffffff frames", "damaged.aif", aiffcWithFrameCount (audio, 0xffffffffu),
          0xffffffffu },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (folder.getChildFile (c.file).replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        const auto run = runToolWithin ({ path (c.file), "mainWheelPar=0.75", "-o", path ("out.wav") }, 120);
        ASSERT_EQ (run.exitCode, 0u) << run.output;
        EXPECT_TRUE (run.output.contains ("shorter than its header says: it holds " + juce::String (held)
                                          + " sample frames (0.25 s) of the "
                                          + juce::String ((juce::int64) c.claimedFrames) + " its header claims"))
            << run.output;

        const auto out = readWav (folder.getChildFile ("out.wav"));
        ASSERT_EQ (out.audio.getNumSamples(), expected.audio.getNumSamples());
        // Each damaged file renders bit for bit what the honest one does.
        EXPECT_EQ (samplesThatDiffer (out.audio, expected.audio), 0);
    }
}

TEST_F (RenderTool, TwoHundredThousandMidiEventsAtOneInstantLoadInOrder)
{
    const int inputLength = (int) (0.5 * toolRate);
    writeSine (folder.getChildFile ("in.wav"), inputLength);

    // At one instant a G above middle C is struck, then 199,999 key pressures
    // follow, which the plug-in ignores. A VST3 block carries 2048 events, so
    // the G sounds only if it comes first, and the rest are said to be lost.
    // The old tool took minutes to put them in one block.
    juce::MidiMessageSequence alone, crowded;
    alone.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0.0);
    crowded.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0.0);
    // The note number cycles through i % 128 and the pressure value through i % 100. All are key
    // pressures at the same instant as the note.
    for (int i = 1; i < 200000; ++i)
        crowded.addEvent (juce::MidiMessage::aftertouchChange (1, i % 128, i % 100), 0.0);
    writeMidiFile (folder.getChildFile ("alone.mid"), alone);
    writeMidiFile (folder.getChildFile ("crowded.mid"), crowded);

    // The reference is the G alone; the crowded render must match it.
    const auto reference = runTool ({ path ("in.wav"), "--midi", path ("alone.mid"), "midiOptions=0",
                                      "-o", path ("alone.wav") });
    ASSERT_EQ (reference.exitCode, 0u) << reference.output;
    // The 60 s guard ends a run that takes minutes over the events.
    const auto run = runToolWithin ({ path ("in.wav"), "--midi", path ("crowded.mid"), "midiOptions=0",
                                      "-o", path ("crowded.wav") }, 60);
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    // Of 200,000 events, 2048 fit one block, so 200,000 − 2048 = 197,952 are reported lost.
    EXPECT_TRUE (run.output.contains ("197952 MIDI event(s) did not reach the plug-in")) << run.output;

    const auto expected = readWav (folder.getChildFile ("alone.wav"));
    const auto out = readWav (folder.getChildFile ("crowded.wav"));
    // The reference must actually sound, or matching it would prove nothing.
    EXPECT_GT (expected.audio.getRMSLevel (0, latency, inputLength), 0.1f);
    ASSERT_EQ (out.audio.getNumSamples(), expected.audio.getNumSamples());
    // Bit-identical, so the G was delivered in the same place and the pressures changed nothing.
    EXPECT_EQ (samplesThatDiffer (out.audio, expected.audio), 0);
}

TEST_F (RenderTool, ProgressIsOneLineOnATerminalAndAtMostEveryTenthInALog)
{
    // Progress shows for inputs longer than five seconds.
    writeSine (folder.getChildFile ("in.wav"), (int) (5.5 * toolRate));

    // Into a pipe: lines of their own, 10 % apart at least, ending at 100 %.
    const auto logged = runTool ({ path ("in.wav"), "-o", path ("out.wav") });
    ASSERT_EQ (logged.exitCode, 0u) << logged.output;
    // Written to a pipe, the progress never uses a carriage return.
    EXPECT_FALSE (logged.output.contains ("\r")) << logged.output;
    juce::StringArray steps;
    for (auto& line : juce::StringArray::fromLines (logged.output))
        if (line.startsWith ("Rendering"))
            steps.add (line);
    ASSERT_FALSE (steps.isEmpty()) << logged.output;
    // The last progress line is 100%.
    EXPECT_EQ (steps[steps.size() - 1], "Rendering 100%");
    // Starting at −10 lets a first step at 0% pass the check that steps are at least 10 apart.
    int last = -10;
    for (auto& step : steps)
    {
        const int percent = step.fromFirstOccurrenceOf ("Rendering ", false, false).getIntValue();
        // Each step reads exactly "Rendering N%", with nothing more on the line.
        EXPECT_EQ (step, "Rendering " + juce::String (percent) + "%");
        EXPECT_EQ (percent % 10, 0) << step;
        EXPECT_GE (percent - last, 10) << step;
        last = percent;
    }

    // On a terminal (script gives the tool one): one line rewritten in place.
    const auto command = "'" MARROWTIDE_RENDER_TOOL "' '" + path ("in.wav") + "' -o '" + path ("out.wav") + "'";
    // script runs the command on a pseudo-terminal: -q keeps script quiet, -e returns the
    // command's exit code, -c gives the command, and /dev/null takes the typescript.
    const auto shown = runChild ({ "script", "-qec", command, "/dev/null" });
    ASSERT_EQ (shown.exitCode, 0u) << shown.output;
    const auto first = shown.output.indexOf ("Rendering");
    const auto done = shown.output.indexOf ("\rRendering 100%");
    ASSERT_GE (first, 0) << shown.output;
    ASSERT_GT (done, first) << shown.output;
    // From the first "Rendering" up to the final "\rRendering 100%" there is no newline, so all
    // progress stays on one line.
    EXPECT_FALSE (shown.output.substring (first, done).containsAnyOf ("\n")) << shown.output;
    // An index above 0 needs another "\rRendering" after the first line and before 100%, so the
    // line was rewritten at least once before the end.
    EXPECT_GT (shown.output.substring (first, done).indexOf ("\rRendering"), 0) << "no update in place";
}
