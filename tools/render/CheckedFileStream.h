#pragma once

#include <juce_core/juce_core.h>

/** An output stream onto a file it creates, in which every write, seek, the
    flush to the device and the close are checked. JUCE's FileOutputStream
    ignores the result of its last write and of close, and gives no reason for
    a short write; a WAV writer ignores what its header's writes return. Here
    the first failure is kept with the system's reason (such as "No space left
    on device") in a string that outlives the stream, since an
    AudioFormatWriter deletes its stream; after it, every write fails. The
    stream writes straight to the file, unbuffered: the WAV writer hands it
    whole blocks. */
class CheckedFileStream : public juce::OutputStream
{
public:
    explicit CheckedFileStream (juce::String& firstFailure);
    /** Flushes the file to its device and closes it, noting a failure of either. */
    ~CheckedFileStream() override;

    enum class Creation { created, nameTaken, failed };
    /** Creates the file, which must not exist yet (an existing one is never
        opened, so no other file can be written over). */
    Creation create (const juce::File& file);

    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    void flush() override {}
    bool write (const void* data, size_t numBytes) override;

private:
    bool noteFailure();

    int descriptor = -1;
    juce::int64 position = 0;
    juce::String& failure;
};
