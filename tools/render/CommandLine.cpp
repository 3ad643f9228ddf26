/*
 * Builds the argument list from the wide command line on Windows. Elsewhere it reads argv as
 * UTF-8. The first entry becomes the executable name.
 */
#include "CommandLine.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

juce::ArgumentList commandLineArguments (int argc, char* argv[])
{
    juce::StringArray arguments;

   #if JUCE_WINDOWS
    int count = 0;
    if (auto** wide = ::CommandLineToArgvW (::GetCommandLineW(), &count))
    {
        for (int i = 0; i < count; ++i)
            arguments.add (juce::String (wide[i]));
        ::LocalFree (wide);
    }
   #endif

    // Reached on every platform but Windows, and on Windows when the wide command line gave no
    // entries.
    if (arguments.isEmpty())
        for (int i = 0; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto executable = arguments[0];
    arguments.remove (0);
    return juce::ArgumentList (executable, arguments);
}
