#include "AudioFileIO.h"

#include "CheckedFileStream.h"
#include "OutputTarget.h"
#include "SignalCleanup.h"
#include "SoundChunk.h"
#include <cstdlib>
#include <iostream>

#if JUCE_USE_FLAC
 #include "FlacLength.h"
#endif

namespace
{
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

    const auto held = input->samplesHeldInFile (file);
    if (held < input->length)
    {
        std::cerr << "marrowtide-render: " << file.getFullPathName() << " is shorter than its header says: it holds "
                  << held << " sample frames (" << juce::String ((double) held / input->sampleRate, 2)
                  << " s) of the " << input->length << " its header claims; only those are rendered\n";
        input->length = held;
    }
    // The reader then never reads past what the file holds, whatever its header said.
    input->reader->lengthInSamples = input->length;

    return input;
}

juce::int64 AudioInput::samplesHeldInFile (const juce::File& file)
{
   #if JUCE_USE_FLAC
    // A FLAC header's count may claim far more than the file holds, and JUCE's
    // reader keeps only its low 32 bits. The one answer is to decode it once.
    if (reader->getFormatName() == juce::FlacAudioFormat().getFormatName())
    {
        const auto flac = measureFlacLength (file);
        if (flac.claimedFrames > 0)
            length = (juce::int64) std::min<juce::uint64> (flac.claimedFrames, (juce::uint64) 1 << 62);
        return std::min (length, flac.heldFrames);
    }
   #endif

    if (length <= 0)
        return soundHeldByADamagedHeader (file);

    // A WAV, RF64 or AIFF header states its own length, and the file may be
    // shorter: cut off while it was written, or made to claim hours. A reader
    // mapped over the file knows where the sample data starts, and its mapped
    // section ends where the file does. Other formats are left to their decoder.
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (format->getFormatName() != reader->getFormatName())
            continue;

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file));
        if (mapped != nullptr && mapped->mapEntireFile())
            return std::min (length, mapped->getMappedSection().getEnd());
    }
    return length;
}

juce::int64 AudioInput::soundHeldByADamagedHeader (const juce::File& file)
{
    // JUCE's reader found no length (or a negative one) in a WAV or AIFF
    // header; the sound may still be there, and must not render as silence.
    const auto chunk = findSoundChunk (file);
    const auto bytesPerFrame = (juce::int64) numChannels * (juce::int64) reader->bitsPerSample / 8;
    const auto framesInChunk = bytesPerFrame > 0 ? chunk.bytesHeld / bytesPerFrame : 0;

    if (framesInChunk == 0 && length == 0)
        return 0; // an empty file, and its header says so

    if (chunk.beforeFormat)
        fail ("cannot read " + file.getFullPathName() + ": its sound comes before the chunk that describes it "
              "(the file is damaged)");

    if (length < 0 && framesInChunk > 0)
    {
        // An AIFF frame count is unsigned: read as a signed one, a count above
        // 2^31 (or a writer's "unknown", 0xffffffff) turns negative.
        length = (juce::int64) (juce::uint32) length;
        return std::min (length, framesInChunk);
    }

    fail ("cannot read " + file.getFullPathName() + ": its header gives a length of " + juce::String (length)
          + " sample frames for the " + juce::String (framesInChunk) + " it holds (the file is damaged)");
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

    // Only what the input holds is read; past its end (the latency's tail, or
    // the rest of a file shorter than its header) is silence.
    const auto available = (int) juce::jlimit<juce::int64> (0, numSamples, length - start);
    if (available > 0)
    {
        if (reader != nullptr)
            reader->read (&dest, 0, available, start, true, numChannels > 1);
        else
            for (int c = 0; c < numChannels; ++c)
                dest.copyFrom (c, 0, generated, c, (int) start, available);
    }
    if (available < numSamples)
        dest.clear (available, numSamples - available);
}

namespace
{
    /** A temporary name no longer than the target's where it can be (whatever
        limits the target's name or path limits this one too), yet long enough
        to be unlikely taken: a dot, "mt" and random hex digits. */
    juce::String temporaryNameFor (const juce::File& target)
    {
        const auto length = juce::jlimit (8, 20, (int) target.getFileName().getNumBytesAsUTF8());
        juce::String name (".mt");
        auto& random = juce::Random::getSystemRandom();
        while (name.length() < length)
            name << juce::String::toHexString (random.nextInt (16));
        return name;
    }
}

AtomicWavWriter::AtomicWavWriter (const juce::File& targetFile, double sampleRate, int numChannels, bool floatSamples)
    : target (targetFile)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        fail ("cannot write " + target.getFullPathName() + ": the folder does not exist");

    auto stream = std::make_unique<CheckedFileStream> (writeFailure);
    for (int attempt = 0;; ++attempt)
    {
        const auto file = folder.getChildFile (temporaryNameFor (target));
        const auto created = stream->create (file);
        if (created == CheckedFileStream::Creation::created)
        {
            // Known to the signal handling only once this tool has created it:
            // until then the name may be another's file, which a signal would
            // delete. A signal in between leaves this file behind instead.
            setTemporaryFileForSignals (file.getFullPathName().toRawUTF8());
            temporary = std::make_unique<juce::TemporaryFile> (target, file);
            break;
        }
        if (created == CheckedFileStream::Creation::failed || attempt == 100)
            fail ("cannot write in " + folder.getFullPathName() + ": "
                  + (writeFailure.isNotEmpty() ? writeFailure : juce::String ("no free temporary name")));
    }

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                       floatSamples ? 32 : 24, {}, 0));
    if (writer == nullptr)
        fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz");
    stream.release(); // the writer owns it now
    if (writeFailure.isNotEmpty())
        failToWrite();
}

AtomicWavWriter::~AtomicWavWriter()
{
    writer.reset();
    if (temporary != nullptr)
        temporary->deleteTemporaryFile();
    clearTemporaryFileForSignals();
}

void AtomicWavWriter::failToWrite()
{
    fail ("cannot write " + target.getFullPathName() + ": " + writeFailure + "; the render was not saved"
          + (target.exists() ? ", and the file already there is unchanged" : ""));
}

void AtomicWavWriter::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples > 0 && ! writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples))
        failToWrite();
}

void AtomicWavWriter::commit()
{
    writer.reset(); // writes the header's final sizes, flushes the file to its device and closes it
    if (writeFailure.isNotEmpty())
        failToWrite();

    // The target was checked before the render; what lies there now may have
    // changed since, and only a regular file is replaced.
    if (const auto problem = describeUnwritableTarget (target); problem.isNotEmpty())
        fail ("cannot write " + target.getFullPathName() + ": " + problem);

    if (! temporary->overwriteTargetFileWithTemporary())
        fail ("could not move the finished render onto " + target.getFullPathName());
}
