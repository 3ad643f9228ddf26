# JUCE 7.0.5's VST3 wrapper trusts what hosts and saved states hand it: sizes
# and offsets inside a state, the length of a block, the size of a sysex event,
# indices, text and editor sizes, and the streams states come through.
# A damaged project or an odd host then makes it read or write outside its
# buffers and crash the host. It also calls the host from whichever thread a
# change happened on, JUCE's own among them. The module is built from a copy of the wrapper
# and of the VST3 helpers it shares with JUCE's hosting, mended by the
# patches beside this file, applied in this order (each opens with what it mends
# and why). Everything else is JUCE's, unchanged.

include(JucePatches.cmake)

set(_mendedRoot "${CMAKE_CURRENT_BINARY_DIR}/vst3_wrapper")
set(_wrapperFile "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
file(REMOVE_RECURSE "${_mendedRoot}")
marrowtide_patch_juce_copy("${_mendedRoot}"
    FILES "${_wrapperFile}" "juce_audio_processors/format_types/juce_VST3Common.h"
    PATCHES "${CMAKE_CURRENT_SOURCE_DIR}/vst3-wrapper.patch" "${CMAKE_CURRENT_SOURCE_DIR}/vst3-common.patch"
            "${CMAKE_CURRENT_SOURCE_DIR}/vst3-host-calls.patch" "${CMAKE_CURRENT_SOURCE_DIR}/vst3-state-bounds.patch"
            "${CMAKE_CURRENT_SOURCE_DIR}/vst3-non-finite-values.patch"
            "${CMAKE_CURRENT_SOURCE_DIR}/vst3-host-edges.patch" "${CMAKE_CURRENT_SOURCE_DIR}/vst3-daw-hosts.patch"
            "${CMAKE_CURRENT_SOURCE_DIR}/vst3-block-and-text-edges.patch")

# The module compiles the mended wrapper in place of JUCE's own translation
# unit; the wrapper asks the plug-in through StateAcceptance.h, found here.
set(_mendedWrapper "${_mendedRoot}/${_wrapperFile}")
set_source_files_properties("${_mendedWrapper}" PROPERTIES INCLUDE_DIRECTORIES "${CMAKE_CURRENT_SOURCE_DIR}")
marrowtide_replace_juce_unit(juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST3.cpp "${_mendedWrapper}")
