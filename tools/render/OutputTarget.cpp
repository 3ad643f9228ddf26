#include "OutputTarget.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
    fs::path toPath (const juce::File& file) { return fs::path (file.getFullPathName().toStdString()); }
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
            return juce::File (juce::String (current.string()));

        const auto named = fs::read_symlink (current, error);
        if (error)
            return juce::File (juce::String (current.string()));
        current = (named.is_absolute() ? named : current.parent_path() / named).lexically_normal();
    }
    return {};
}
