/*
 * Parses the tool's arguments into RenderOptions, and fails with a message and exit code 2 on any
 * bad argument. One pass tells apart options, ID=value parameter settings and a single input file.
 * After that pass, a default output name is chosen and the bundle is picked. checkOutput then
 * refuses any output that would overwrite a file the render reads, or that names something other
 * than a regular file. Paths are resolved against the working folder, and a symlinked output is
 * swapped for the file at the end of its chain. The help text is built from the parameter table as
 * well.
 */
#include "RenderOptions.h"

#include "AudioFileIO.h"
#include "BundleSearch.h"
#include "OutputTarget.h"
#include "Parameters.h"
#include <cmath>
#include <cstdlib>

namespace
{
    // Marked noreturn so that callers such as parseParameterSetting can end without returning a
    // value. The abort only keeps that promise for the compiler.
    [[noreturn]] void fail (const juce::String& message)
    {
        juce::ConsoleApplication::fail ("marrowtide-render: " + message, 2);
        std::abort(); // not reached: fail throws
    }

    // Accepts only text that strtod consumes completely after trimming, and rejects infinities and
    // NaN. "0.5" passes; "0.5x", "inf" and an empty string fail.
    bool parseNumber (const juce::String& text, double& result)
    {
        auto trimmed = text.trim();
        if (trimmed.isEmpty())
            return false;

        const char* start = trimmed.toRawUTF8();
        char* end = nullptr;
        result = std::strtod (start, &end);
        return end != start && *end == '\0' && std::isfinite (result);
    }

    // Lists every parameter ID, separated by commas, for the unknown-ID message.
    juce::String knownIds()
    {
        juce::StringArray ids;
        for (auto& info : parameterTable)
            ids.add (info.id);
        return ids.joinIntoString (", ");
    }

    /** The files of the bundle to load (the bundle itself when it is a file).
        A folder of more files than any bundle holds (--plugin / by mistake) is
        not walked to its end: nothing is written unless the bundle loads. */
    juce::Array<juce::File> filesOfBundle (const juce::File& bundle)
    {
        if (! bundle.isDirectory())
            return { bundle };

        constexpr int mostFilesOfABundle = 10000;
        juce::Array<juce::File> files;
        // Walks the folder recursively, collecting files only. It follows symlinks but avoids
        // cycles.
        for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::noCycles))
        {
            files.add (entry.getFile());
            if (files.size() == mostFilesOfABundle)
                break;
        }
        return files;
    }

    /** The output must name none of the files the render reads, under any spelling. */
    void refuseOverwriting (const juce::File& output, const juce::File& input, const juce::String& what)
    {
        // An unset file (no input, or no MIDI file) is skipped. The plain path comparison runs
        // first. namesTheSameFile then compares the files behind the paths, so a link or another
        // spelling of the input is caught too.
        if (input != juce::File() && (output == input || namesTheSameFile (output, input)))
            fail ("the output would overwrite " + what + " " + input.getFullPathName());
    }

    /** Everything about the output that can be known before anything is read or
        rendered, so that a render of an hour is not thrown away at its end. */
    void checkOutput (RenderOptions& options)
    {
        refuseOverwriting (options.output, options.input, "the input");
        refuseOverwriting (options.output, options.midiFile, "the MIDI file");
        // When the bundle is a single file, that file itself is checked.
        for (auto& file : filesOfBundle (options.bundle))
            refuseOverwriting (options.output, file, "a file of the plug-in");

        // A symlink stays; the render replaces the file it names.
        const auto output = followSymlinks (options.output);
        // followSymlinks gives juce::File() after 40 links, and that is reported as a loop.
        if (output == juce::File())
            fail ("cannot write " + options.output.getFullPathName() + ": its symlinks form a loop");
        // From here on the output is the link's target, so the checks below and the writer all see
        // that file.
        options.output = output;

        const auto folder = output.getParentDirectory();
        // Checked on the resolved path, not following links. A symlink only shows up here if one
        // appeared after the chain was followed.
        if (const auto problem = describeUnwritableTarget (output); problem.isNotEmpty())
            fail ("cannot write " + output.getFullPathName() + ": " + problem);
        // The file itself may be missing, but its folder must exist and be writable for the file
        // to be made.
        if (! folder.isDirectory())
            fail ("cannot write " + output.getFullPathName() + ": the folder does not exist");
        if (! folder.hasWriteAccess())
            fail ("cannot write in " + folder.getFullPathName() + ": no permission");
    }
}

ParameterSetting parseParameterSetting (const juce::String& assignment)
{
    // The ID is the trimmed text before the first '='. The value is everything after it, and
    // parseNumber trims it, so "mainRange = 3" is accepted.
    auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false);

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& info = parameterTable[i];
        if (id != info.id)
            continue;

        double value = 0.0;
        if (! parseNumber (valueText, value))
            fail ("the value of " + id + " is not a number: \"" + valueText + "\"");

        // Range-index parameters take 0..5 and are normalised by 5; all others take 0..1. For
        // example, mainRange=3 gives a normalised value of 0.6. Both bounds are inclusive.
        const double maximum = info.isRangeIndex ? 5.0 : 1.0;
        if (value < 0.0 || value > maximum)
            fail ("the value of " + id + " must lie between 0 and " + juce::String ((int) maximum)
                  + ", got " + valueText.trim());

        ParameterSetting setting;
        setting.index = (int) i;
        setting.id = id;
        setting.plainValue = (float) value;
        setting.normalisedValue = (float) (value / maximum);
        setting.isRangeChoice = info.isRangeIndex;
        return setting;
    }

    // Reached only when no table entry matched. fail never returns, so the function needs no
    // return value.
    fail ("unknown parameter ID \"" + id + "\"; the IDs are: " + knownIds());
}

RenderOptions parseRenderOptions (const juce::ArgumentList& args)
{
    RenderOptions options;
    bool haveOutput = false;

    // valueOf may advance i past an option's separate value, so that value is never read again as
    // an input or a setting.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];
        auto valueOf = [&] (const juce::String& option) -> juce::String
        {
            // Both "--output=x.wav" and "--output x.wav" work. An option that is the last
            // argument, with no value after it, fails.
            if (arg.text.startsWith (option + "="))
                return arg.text.fromFirstOccurrenceOf ("=", false, false);
            if (i + 1 >= args.size())
                fail (option + " needs a value");
            return args[++i].text;
        };
        // Matches the long name exactly or followed by "=value", and the short name only exactly.
        // "-o=x" is therefore not taken as -o and falls through to the unknown-option branch.
        auto is = [&] (const char* longName, const char* shortName = nullptr)
        {
            return arg.text == longName || arg.text.startsWith (juce::String (longName) + "=")
                   || (shortName != nullptr && arg.text == shortName);
        };

        if (is ("--output", "-o"))
        {
            // valueOf receives the long name, so "-o" never matches the "=" form and always takes
            // the next argument.
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (valueOf ("--output"));
            haveOutput = true;
        }
        else if (is ("--midi"))
        {
            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (valueOf ("--midi"));
        }
        else if (is ("--plugin"))
        {
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (valueOf ("--plugin"));
        }
        else if (is ("--sample-rate"))
        {
            double rate = 0.0;
            auto text = valueOf ("--sample-rate");
            // The rate is used only for the demo; an input file keeps its own rate.
            if (! parseNumber (text, rate) || rate < 8000.0 || rate > 384000.0)
                fail ("--sample-rate must be a rate in Hz between 8000 and 384000, got \"" + text + "\"");
            options.demoSampleRate = rate;
        }
        else if (arg.text == "--trim-latency")
        {
            options.trimLatency = true;
        }
        else if (arg.text == "--float")
        {
            options.floatOutput = true;
        }
        else if (arg.isOption())
        {
            fail ("unknown option " + arg.text + " (see --help)");
        }
        else if (arg.text.contains ("="))
        {
            // Any other argument containing '=' is parsed as a parameter setting, and an unknown
            // ID fails there.
            options.parameters.push_back (parseParameterSetting (arg.text));
        }
        else if (options.input == juce::File())
        {
            // Resolved against the working folder. Only the first argument that is neither an
            // option nor a setting becomes the input; a second one fails.
            options.input = arg.resolveAsFile();
        }
        else
        {
            fail ("more than one input file given: " + options.input.getFullPathName() + " and " + arg.text);
        }
    }

    if (! haveOutput)
    {
        // For song.flac the default output is song-marrowtide.wav beside it. For the demo it is
        // marrowtide-demo.wav in the working folder.
        options.output = options.input == juce::File()
                           ? juce::File::getCurrentWorkingDirectory().getChildFile ("marrowtide-demo.wav")
                           : options.input.getSiblingFile (options.input.getFileNameWithoutExtension()
                                                           + "-marrowtide.wav");
    }

    // The bundle is chosen before checkOutput runs, because checkOutput needs the bundle's files
    // to refuse overwriting any of them.
    options.bundle = chooseMarrowtideBundle (options.bundle);
    checkOutput (options);
    return options;
}

juce::String renderHelpText (const juce::String& executableName)
{
    juce::String ids;
    // Writes one line per table entry: the ID padded to 16 characters, then its plain range, name
    // and default value.
    for (auto& info : parameterTable)
        ids << "    " << juce::String (info.id).paddedRight (' ', 16) << (info.isRangeIndex ? "0..5  " : "0..1  ")
            << info.name << ", default " << juce::String (info.defaultValue) << "\n";

    // The example's wheel value follows the stated formula: (0.9166667 − 0.5) × 12 = 5 semitones,
    // with mainRange=3 selecting the 12-semitone range.
    return "Renders an audio file through Marrowtide.vst3 as a DAW's offline bounce does.\n"
           "\n"
           "Usage: " + executableName + " [input file] [ID=value ...] [options]\n"
           "\n"
           "The input file may be " + readableFormatsText() + ".\n"
           "With no input file a short generated demo (a plucked melody) is rendered.\n"
           "The output is a WAV file with the plug-in's latency at its start, unless\n"
           "--trim-latency is given.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE    output WAV (default: <input>-marrowtide.wav beside the\n"
           "                       input, or marrowtide-demo.wav for the demo)\n"
           "  --midi FILE          a MIDI file whose notes and pitch-bend reach the plug-in\n"
           "                       at their times\n"
          #if JUCE_WINDOWS
           "  --plugin BUNDLE      the Marrowtide.vst3 bundle to load (default: the one beside\n"
           "                       this tool, else the installed one in\n"
           "                       C:\\Program Files\\Common Files\\VST3)\n"
          #else
           "  --plugin BUNDLE      the Marrowtide.vst3 bundle to load (default: the one built\n"
           "                       with this tool, else the installed one in ~/.vst3)\n"
          #endif
           "  --trim-latency       drop the plug-in's latency from the start of the output\n"
           "  --float              write 32-bit float samples (default: 24-bit)\n"
           "  --sample-rate HZ     the demo's sample rate (default 48000)\n"
           "  -h, --help           this text\n"
           "\n"
           "Parameters are set by ID with their plain value and are in force from the\n"
           "first sample, the wheels at rest on their targets. A wheel's shift in\n"
           "semitones is (value - 0.5) x the range, the range choices 0..5 selecting\n"
           "2, 4, 6, 12, 24 or 48 semitones. The timbre wheel moves the formants only\n"
           "while toggleSize is 1 (both wheels shown):\n"
           + ids +
           "\n"
           "Example, +5 semitones at the 12-semitone range:\n"
           "  " + executableName + " voice.wav mainRange=3 mainWheelPar=0.9166667 -o voice-up5.wav\n";
}
