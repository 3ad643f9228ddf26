/*
 * An output stream over a raw descriptor that only creates new files and records the first system
 * error text in a string its owner supplies. Once a message is recorded, writes are refused. The
 * destructor syncs and closes the file, so a failure that surfaces only then still reaches that
 * string.
 */
#include "CheckedFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace
{
   #if JUCE_WINDOWS
    int createNew (const juce::File& file)
    {
        return ::_wopen (file.getFullPathName().toWideCharPointer(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
    }
    long long writeSome (int fd, const char* data, size_t numBytes)  { return ::_write (fd, data, (unsigned int) numBytes); }
    long long seekTo (int fd, juce::int64 position)                  { return ::_lseeki64 (fd, position, SEEK_SET); }
    int syncToDevice (int fd)                                        { return ::_commit (fd); }
    int closeFile (int fd)                                           { return ::_close (fd); }
   #else
    int createNew (const juce::File& file)
    {
        // O_EXCL makes an existing name fail with EEXIST instead of being truncated; create
        // reports that as a taken name.
        return ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    long long writeSome (int fd, const char* data, size_t numBytes)  { return ::write (fd, data, numBytes); }
    long long seekTo (int fd, juce::int64 position)                  { return ::lseek (fd, (off_t) position, SEEK_SET); }
    int syncToDevice (int fd)                                        { return ::fsync (fd); }
    int closeFile (int fd)                                           { return ::close (fd); }
   #endif
}

CheckedFileStream::CheckedFileStream (juce::String& firstFailure) : failure (firstFailure) {}

CheckedFileStream::~CheckedFileStream()
{
    if (descriptor < 0)
        return;

    // The file system may report a write only now (a network file system, an
    // I/O error while the data reached the device): what lies in the file is
    // known only once both have succeeded.
    if (failure.isEmpty() && syncToDevice (descriptor) != 0)
        noteFailure();
    // The file is closed even after a failure, to release the descriptor, but its error is
    // recorded only if none came before.
    if (closeFile (descriptor) != 0 && failure.isEmpty())
        noteFailure();
}

CheckedFileStream::Creation CheckedFileStream::create (const juce::File& file)
{
    jassert (descriptor < 0);
    descriptor = createNew (file);
    if (descriptor >= 0)
        return Creation::created;
    // A taken name is not recorded as a failure, so the string stays empty while the owner retries
    // with another name.
    if (errno == EEXIST)
        return Creation::nameTaken;
    noteFailure();
    return Creation::failed;
}

bool CheckedFileStream::setPosition (juce::int64 newPosition)
{
    // The seek returns the new offset; any other result counts as a failure and leaves position
    // unchanged.
    if (descriptor < 0 || seekTo (descriptor, newPosition) != newPosition)
        return noteFailure();
    position = newPosition;
    return true;
}

bool CheckedFileStream::write (const void* data, size_t numBytes)
{
    if (descriptor < 0 || failure.isNotEmpty())
        return false;

    // A write may take only part (the disk fills, the file-size limit is
    // reached); the rest is offered again, and the call that takes none says why.
    auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        // Each call writes at most 1 GiB, so a 3 GiB block takes at least three calls.
        const auto written = writeSome (descriptor, bytes, std::min<size_t> (numBytes, 1u << 30));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A write that takes nothing sets no errno, so EIO is set to give the message a
            // reason.
            if (written == 0)
                errno = EIO;
            return noteFailure();
        }
        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }
    return true;
}

bool CheckedFileStream::noteFailure()
{
    // Only the first message is kept. It is read from errno, so this must run right after the
    // failing call.
    if (failure.isEmpty())
        failure = juce::String::fromUTF8 (std::strerror (errno));
    return false;
}
