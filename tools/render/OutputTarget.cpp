#include "OutputTarget.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
    // A std::string path is taken in the system's narrow encoding: UTF-8 on
    // Linux, the ANSI code page on Windows, where a name outside it would
    // change. Both ways go through the system's own form of the name.
    fs::path toPath (const juce::File& file)
    {
       #if JUCE_WINDOWS
        return fs::path (file.getFullPathName().toWideCharPointer());
       #else
        return fs::path (file.getFullPathName().toRawUTF8());
       #endif
    }

    juce::File toFile (const fs::path& path)
    {
       #if JUCE_WINDOWS
        return juce::File (juce::String (path.c_str()));
       #else
        return juce::File (juce::String::fromUTF8 (path.c_str()));
       #endif
    }
}

bool namesTheSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error; // a path that does not exist names no file: not the same
    return fs::equivalent (toPath (a), toPath (b), error);
}

juce::String describeUnwritableTarget (const juce::File& path)
{
    std::error_code error;
    switch (fs::symlink_status (toPath (path), error).type())
    {
        case fs::file_type::not_found:
        case fs::file_type::regular:    return {};
        case fs::file_type::directory:  return "it is a folder; name a file in it";
        case fs::file_type::symlink:    return "it is a symlink now, not the file it named";
        case fs::file_type::block:
        case fs::file_type::character:  return "it is a device, and only a regular file is replaced";
        case fs::file_type::fifo:       return "it is a FIFO (named pipe), and only a regular file is replaced";
        case fs::file_type::socket:     return "it is a socket, and only a regular file is replaced";
        case fs::file_type::none:
        case fs::file_type::unknown:
        default:                        return "it is not a regular file, and only a regular file is replaced";
    }
}

juce::File followSymlinks (const juce::File& path)
{
    // As many links as the system itself follows (Linux's MAXSYMLINKS).
    auto current = toPath (path);
    for (int links = 0; links < 40; ++links)
    {
        std::error_code error;
        if (! fs::is_symlink (fs::symlink_status (current, error)))
            return toFile (current);

        const auto named = fs::read_symlink (current, error);
        if (error)
            return toFile (current);
        current = (named.is_absolute() ? named : current.parent_path() / named).lexically_normal();
    }
    return {};
}
