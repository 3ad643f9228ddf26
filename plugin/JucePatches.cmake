# Mends to JUCE's own sources, kept as patch files in this folder and applied at
# configure time to copies in the build folder; the build then compiles the
# copies in place of JUCE's files. The patches are written against the files of
# JUCE 7.0.5: configuration stops if one does not apply exactly, so a different
# JUCE cannot silently go unmended.

# GNU patch comes with Debian's build-essential (through dpkg-dev), and on
# Windows with Git (in its usr/bin).
find_package(Git QUIET)
if(GIT_EXECUTABLE)
    get_filename_component(_gitDir "${GIT_EXECUTABLE}" DIRECTORY)
endif()
find_program(MARROWTIDE_PATCH_PROGRAM patch HINTS "${_gitDir}/../usr/bin")
if(NOT MARROWTIDE_PATCH_PROGRAM)
    message(FATAL_ERROR "The 'patch' program is needed to apply the mends to JUCE's sources in ${CMAKE_CURRENT_LIST_DIR}.")
endif()

# Copies `files` (paths under JUCE's modules folder) to `copyRoot`, with Unix
# line ends (JUCE's files have Windows ones, the patches Unix ones), and applies
# `patches` there. Fresh copies on every configure, so nothing is patched twice.
function(marrowtide_patch_juce_copy copyRoot)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;PATCHES")

    foreach(file IN LISTS arg_FILES)
        set(original "${JUCE_MODULES_DIR}/${file}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
        file(READ "${original}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        file(WRITE "${copyRoot}/${file}" "${text}")
    endforeach()

    foreach(patchFile IN LISTS arg_PATCHES)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patchFile}")
        # No fuzz, no offset: a hunk that does not match 7.0.5's text exactly fails.
        execute_process(
            COMMAND "${MARROWTIDE_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0
                    --no-backup-if-mismatch --reject-file=- --input "${patchFile}"
            WORKING_DIRECTORY "${copyRoot}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0 OR output MATCHES "Hunk|offset|fuzz")
            message(FATAL_ERROR "${patchFile} does not apply cleanly to the JUCE in ${JUCE_MODULES_DIR} "
                                "(JUCE ${JUCE_VERSION}); the patches are written against JUCE 7.0.5's files. "
                                "Check the mends against this JUCE and renew the patch.\n${output}")
        endif()
    endforeach()
endfunction()

# Makes a JUCE module target compile `replacement` in place of its own
# translation unit `unitName` (e.g. juce_events.cpp).
function(marrowtide_replace_juce_unit moduleTarget unitName replacement)
    get_target_property(sources ${moduleTarget} INTERFACE_SOURCES)
    string(REPLACE "." "\\." unitPattern "${unitName}")
    list(FILTER sources EXCLUDE REGEX "/${unitPattern}$")
    list(APPEND sources "${replacement}")
    set_target_properties(${moduleTarget} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
