#pragma once

#include <juce_core/juce_core.h>

/** The render's output replaces a regular file, or makes one; anything else
    the output path names is refused: a device (-o /dev/null, where a WAV's
    header could not go back to its start to record the length, and a root
    user's rename would replace the device node itself), a FIFO, a socket. */

/** True when the two paths name one existing file, however they are spelt:
    through a symlink, "..", a hard link or /proc/self/cwd a path string
    differs while the file it names is the same. */
bool namesTheSameFile (const juce::File& a, const juce::File& b);

/** Why the render may not replace what the path names (not following a
    symlink), or an empty string when it may. */
juce::String describeUnwritableTarget (const juce::File& path);

/** The file a symlink names, through any chain of links, so that the render
    replaces that file and the link stays; a path that is no link comes back as
    it is. A loop of links gives juce::File(). */
juce::File followSymlinks (const juce::File& path);
