#include "AudioFileIO.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
    // The temporary file of the render in progress, for the signal handler
    // (which may only use async-signal-safe calls such as unlink).
    char temporaryPathForSignals[4096] = {};

    extern "C" void removeTemporaryFileAndStop (int signalNumber)
    {
        if (temporaryPathForSignals[0] != 0)
            ::unlink (temporaryPathForSignals);
        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }

    [[noreturn]] void fail (const juce::String& message)
    {
        juce::ConsoleApplication::fail ("marrowtide-render: " + message, 1);
        std::abort(); // not reached: fail throws
    }
}

juce::String readableFormatsText()
{
   #if JUCE_USE_FLAC
    return "WAV, AIFF or FLAC";
   #else
    return "WAV or AIFF";
   #endif
}

std::unique_ptr<AudioInput> AudioInput::openFile (const juce::File& file)
{
    if (! file.existsAsFile())
        fail ("cannot read " + file.getFullPathName() + ": no such file");

    std::unique_ptr<AudioInput> input (new AudioInput());
    input->formats.registerBasicFormats();
    input->reader.reset (input->formats.createReaderFor (file));

    if (input->reader == nullptr)
        fail ("cannot read " + file.getFullPathName() + ": not a " + readableFormatsText() + " file it can decode");

    input->sampleRate = input->reader->sampleRate;
    input->numChannels = (int) input->reader->numChannels;
    input->length = input->reader->lengthInSamples;

    if (input->numChannels < 1 || input->numChannels > 2)
        fail (file.getFullPathName() + " has " + juce::String (input->numChannels)
              + " channels; Marrowtide takes mono or stereo audio");
    if (input->sampleRate < 8000.0 || input->sampleRate > 384000.0)
        fail (file.getFullPathName() + " has an unusable sample rate of " + juce::String (input->sampleRate) + " Hz");

    return input;
}

std::unique_ptr<AudioInput> AudioInput::fromBuffer (juce::AudioBuffer<float> buffer, double rate)
{
    std::unique_ptr<AudioInput> input (new AudioInput());
    input->generated = std::move (buffer);
    input->sampleRate = rate;
    input->numChannels = input->generated.getNumChannels();
    input->length = input->generated.getNumSamples();
    return input;
}

void AudioInput::read (juce::AudioBuffer<float>& dest, juce::int64 start, int numSamples) const
{
    jassert (dest.getNumChannels() == numChannels && dest.getNumSamples() >= numSamples);

    if (reader != nullptr)
    {
        // The reader fills whatever lies beyond the file's end with zeros.
        reader->read (&dest, 0, numSamples, start, true, numChannels > 1);
        return;
    }

    dest.clear (0, numSamples);
    const auto available = juce::jlimit<juce::int64> (0, numSamples, length - start);
    for (int c = 0; c < numChannels; ++c)
        if (available > 0)
            dest.copyFrom (c, 0, generated, c, (int) start, (int) available);
}

AtomicWavWriter::AtomicWavWriter (const juce::File& targetFile, double sampleRate, int numChannels, bool floatSamples)
    : target (targetFile), temporary (targetFile)
{
    if (! target.getParentDirectory().isDirectory())
        fail ("cannot write " + target.getFullPathName() + ": the folder does not exist");

    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (stream->failedToOpen())
        fail ("cannot write in " + target.getParentDirectory().getFullPathName() + ": "
              + stream->getStatus().getErrorMessage());

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                       floatSamples ? 32 : 24, {}, 0));
    if (writer == nullptr)
        fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz");
    stream.release(); // the writer owns it now

    const auto path = temporary.getFile().getFullPathName();
    if ((size_t) path.getNumBytesAsUTF8() < sizeof (temporaryPathForSignals))
        std::strcpy (temporaryPathForSignals, path.toRawUTF8());
}

AtomicWavWriter::~AtomicWavWriter()
{
    temporaryPathForSignals[0] = 0;
}

void AtomicWavWriter::removeTemporaryFileOnInterrupt()
{
    for (int signalNumber : { SIGINT, SIGTERM })
        std::signal (signalNumber, removeTemporaryFileAndStop);
   #ifdef SIGHUP // POSIX only: Windows has no hang-up signal
    std::signal (SIGHUP, removeTemporaryFileAndStop);
   #endif
}

void AtomicWavWriter::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples > 0 && ! writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples))
        fail ("writing " + temporary.getFile().getFullPathName() + " failed (disk full?)");
}

void AtomicWavWriter::commit()
{
    writer.reset(); // writes the header's final sizes and closes the file
    temporaryPathForSignals[0] = 0;

    if (! temporary.overwriteTargetFileWithTemporary())
        fail ("could not move the finished render onto " + target.getFullPathName());
}
