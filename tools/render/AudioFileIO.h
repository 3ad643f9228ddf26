#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

/** The input formats this build reads, for messages: "WAV, AIFF or FLAC"
    (Windows builds have no FLAC decoder and say "WAV or AIFF"). */
juce::String readableFormatsText();

/** The audio that goes through the plug-in: a file read as the render goes,
    or a buffer generated in memory (the demo). Its length is what the file
    really holds, never more than its header claims; reads past the end give
    silence. */
class AudioInput
{
public:
    /** Opens a file of one of the readable formats; fails with a clear message when it cannot be read. */
    static std::unique_ptr<AudioInput> openFile (const juce::File& file);
    static std::unique_ptr<AudioInput> fromBuffer (juce::AudioBuffer<float> buffer, double sampleRate);

    double getSampleRate() const noexcept       { return sampleRate; }
    int getNumChannels() const noexcept         { return numChannels; }
    juce::int64 getLengthInSamples() const noexcept { return length; }

    /** Fills dest (getNumChannels() channels) with numSamples samples from start. */
    void read (juce::AudioBuffer<float>& dest, juce::int64 start, int numSamples) const;

private:
    AudioInput() = default;

    /** How many sample frames the file really holds, at most its header's
        length (which it may correct: a FLAC's or an AIFF's count read whole). */
    juce::int64 samplesHeldInFile (const juce::File& file);
    /** The same for a WAV or AIFF header in which JUCE's reader found no
        length; fails when the sound it holds cannot be read. */
    juce::int64 soundHeldByADamagedHeader (const juce::File& file);

    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> generated;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 length = 0;
};

/** A WAV file written beside its target under a short temporary name and
    moved over the target only by commit(), so that a failed or interrupted
    render leaves no partial output behind and the earlier output as it was.
    Every write is checked, the last ones and the close too: on a failure
    (a full disk, a quota, the file-size limit, an I/O error) the render ends
    with a message that names the output and the system's reason. */
class AtomicWavWriter
{
public:
    /** Fails with a clear message when the file cannot be created. */
    AtomicWavWriter (const juce::File& target, double sampleRate, int numChannels, bool floatSamples);
    ~AtomicWavWriter();

    void write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    /** Finishes the file and moves it onto the target, which must still be a
        regular file or nothing; fails when that is not possible. */
    void commit();

private:
    [[noreturn]] void failToWrite();

    juce::File target;
    juce::String writeFailure;                          // the first, with the system's reason
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;    // after temporary: closes the file before it is deleted
};
