/*
 * Finds a WAV (RIFF or RF64) or AIFF file's sound chunk by walking its chunk list directly. It
 * reads the form tag, skips the form size and kind, then steps from chunk to chunk, noting whether
 * the format chunk has passed. It stops at the first "data" or "SSND" chunk. An unopenable file,
 * an unknown form, or a list that ends without a sound chunk leaves found false.
 */
#include "SoundChunk.h"

#include <algorithm>
#include <cstring>

namespace
{
    juce::uint32 readSize (juce::InputStream& in, bool bigEndian)
    {
        // AIFF sizes are big-endian and RIFF sizes little-endian; the unsigned cast keeps sizes
        // above 2^31 positive.
        return (juce::uint32) (bigEndian ? in.readIntBigEndian() : in.readInt());
    }
}

SoundChunk findSoundChunk (const juce::File& file)
{
    SoundChunk result;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return result;

    char form[4] = {}, kind[4] = {};
    in.read (form, 4);
    const bool riff = std::memcmp (form, "RIFF", 4) == 0 || std::memcmp (form, "RF64", 4) == 0;
    const bool aiff = std::memcmp (form, "FORM", 4) == 0;
    if (! riff && ! aiff)
        return result;
    // The form's declared size is skipped; the real file length bounds the walk instead.
    in.readInt();
    in.read (kind, 4);

    const char* formatName = riff ? "fmt " : "COMM";
    const char* soundName  = riff ? "data" : "SSND";
    const auto fileSize = in.getTotalLength();
    bool formatSeen = false;

    // Chunks follow one another, each padded to an even length.
    while (in.getPosition() + 8 <= fileSize)
    {
        char name[4] = {};
        in.read (name, 4);
        const auto size = readSize (in, aiff);
        const auto start = in.getPosition();

        if (std::memcmp (name, formatName, 4) == 0)
        {
            formatSeen = true;
        }
        else if (std::memcmp (name, soundName, 4) == 0)
        {
            // An SSND chunk opens with an offset to its sound and a block size.
            const juce::int64 offset = aiff ? 8 + (juce::int64) (juce::uint32) in.readIntBigEndian() : 0;
            const auto soundStart = start + offset;
            result.found = true;
            result.beforeFormat = ! formatSeen;
            // Declared size minus offset, clamped to what the file really has: size 1000, offset
            // 8, and 500 bytes left after soundStart gives 500.
            result.bytesHeld = juce::jlimit<juce::int64> (0, std::max<juce::int64> (0, fileSize - soundStart),
                                                          (juce::int64) size - offset);
            return result;
        }

        // An odd size skips the pad byte too (size 7 moves start+8); a failed seek ends the walk.
        if (! in.setPosition (start + (juce::int64) size + (size & 1)))
            break;
    }
    return result;
}
