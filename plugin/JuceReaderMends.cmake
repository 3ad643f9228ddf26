# Two of JUCE 7.0.5's readers do arithmetic that is undefined in C++17, which
# UndefinedBehaviorSanitizer stops on: the number reader (a saved state's
# values, with a huge exponent) and the FLAC reader (any FLAC file). Each is
# mended by the patch beside this file, in a copy of its module in the build
# folder; both JUCE builds of the project (the plug-in's and the hosting one)
# compile the copies.

include(JucePatches.cmake)

set(_readersRoot "${CMAKE_CURRENT_BINARY_DIR}/juce_readers_mended")
file(REMOVE_RECURSE "${_readersRoot}")
# Whole modules, so that each copy's translation unit finds its own files.
file(COPY "${JUCE_MODULES_DIR}/juce_core" "${JUCE_MODULES_DIR}/juce_audio_formats" DESTINATION "${_readersRoot}")
marrowtide_patch_juce_copy("${_readersRoot}"
    FILES "juce_core/text/juce_CharacterFunctions.h"
          "juce_audio_formats/codecs/juce_FlacAudioFormat.cpp"
    PATCHES "${CMAKE_CURRENT_SOURCE_DIR}/juce-core-number-reader.patch"
            "${CMAKE_CURRENT_SOURCE_DIR}/juce-flac-reader.patch")
marrowtide_replace_juce_unit(juce_core juce_core.cpp "${_readersRoot}/juce_core/juce_core.cpp")
marrowtide_replace_juce_unit(juce_audio_formats juce_audio_formats.cpp
                             "${_readersRoot}/juce_audio_formats/juce_audio_formats.cpp")

# The mended reader is a template in a header: JUCE's other modules instantiate
# it too (a Rectangle read from a string), so every target that compiles JUCE's
# sources must find the copy's juce_core before the original. The targets are
# made in several folders, so this waits until all of them exist.
function(marrowtide_compile_juce_with_mended_core)
    get_property(root GLOBAL PROPERTY MARROWTIDE_MENDED_READERS_ROOT)
    foreach(target marrowtide_plugin_juce marrowtide_juce_host Marrowtide Marrowtide_VST3)
        if(TARGET ${target})
            get_target_property(includes ${target} INCLUDE_DIRECTORIES)
            if(NOT includes)
                set(includes)
            endif()
            set_target_properties(${target} PROPERTIES INCLUDE_DIRECTORIES "${root};${includes}")
        endif()
    endforeach()
endfunction()
# A deferred call reads its variables when it runs, in the top folder's scope.
set_property(GLOBAL PROPERTY MARROWTIDE_MENDED_READERS_ROOT "${_readersRoot}")
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL marrowtide_compile_juce_with_mended_core)
