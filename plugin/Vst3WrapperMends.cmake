# JUCE 7.0.5's VST3 wrapper trusts what hosts and saved states hand it: sizes
# and offsets inside a state, the length of a block, the size of a sysex event.
# A damaged project or an odd host then makes it read or write outside its
# buffers and crash the host. The module is built from a copy of the wrapper
# and of the VST3 helpers it shares with JUCE's hosting, mended by the two
# patches beside this file (each opens with what it mends and why). Everything
# else is JUCE's, unchanged.
#
# The patches are written against 7.0.5's files: configuration stops if they
# do not apply exactly, so a different JUCE cannot silently go unmended.

set(_mendedRoot "${CMAKE_CURRENT_BINARY_DIR}/vst3_wrapper")
set(_wrapperFile "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(_commonFile "juce_audio_processors/format_types/juce_VST3Common.h")
set(_patches
    "${CMAKE_CURRENT_SOURCE_DIR}/vst3-wrapper.patch"
    "${CMAKE_CURRENT_SOURCE_DIR}/vst3-common.patch")

# GNU patch comes with Debian's build-essential (through dpkg-dev).
find_program(MARROWTIDE_PATCH_PROGRAM patch)
if(NOT MARROWTIDE_PATCH_PROGRAM)
    message(FATAL_ERROR "Vst3WrapperMends.cmake: the 'patch' program is needed to mend JUCE's VST3 wrapper.")
endif()

# Fresh copies on every configure, so a patch is never applied twice. JUCE's
# files have Windows line ends; the patches are kept with Unix ones.
file(REMOVE_RECURSE "${_mendedRoot}")
foreach(_file IN ITEMS "${_wrapperFile}" "${_commonFile}")
    set(_original "${JUCE_MODULES_DIR}/${_file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_original}")
    file(READ "${_original}" _text)
    string(REPLACE "\r\n" "\n" _text "${_text}")
    file(WRITE "${_mendedRoot}/${_file}" "${_text}")
endforeach()

foreach(_patch IN LISTS _patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_patch}")
    # No fuzz, no offset: a hunk that does not match 7.0.5's text exactly fails.
    execute_process(
        COMMAND "${MARROWTIDE_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0
                --no-backup-if-mismatch --reject-file=- --input "${_patch}"
        WORKING_DIRECTORY "${_mendedRoot}"
        RESULT_VARIABLE _result
        OUTPUT_VARIABLE _output
        ERROR_VARIABLE _output)
    if(NOT _result EQUAL 0 OR _output MATCHES "Hunk|offset|fuzz")
        message(FATAL_ERROR "Vst3WrapperMends.cmake: ${_patch} does not apply cleanly to the JUCE in "
                            "${JUCE_MODULES_DIR} (JUCE ${JUCE_VERSION}); the patches are written against "
                            "JUCE 7.0.5's files. Check the mends against this JUCE and renew the patch.\n${_output}")
    endif()
endforeach()

# The module compiles the mended wrapper in place of JUCE's own translation
# unit; the wrapper asks the plug-in through StateAcceptance.h, found here.
set(_mendedWrapper "${_mendedRoot}/${_wrapperFile}")
set_source_files_properties("${_mendedWrapper}" PROPERTIES
    INCLUDE_DIRECTORIES "${CMAKE_CURRENT_SOURCE_DIR}")
get_target_property(_clientSources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER _clientSources EXCLUDE REGEX "juce_audio_plugin_client_VST3\\.cpp$")
list(APPEND _clientSources "${_mendedWrapper}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${_clientSources}")
