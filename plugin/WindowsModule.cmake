# The Windows VST3 module: a version resource, a stripped Release binary and the
# download. (JUCE's image code links the codecs built from Debian's sources in
# CMakeLists.txt, where the plug-in's JUCE is compiled.)

# JUCE 7.0.5 gives only applications a version resource; the module's is
# written here from the same identity the format layer reads.
get_target_property(_product Marrowtide JUCE_PRODUCT_NAME)
get_target_property(_company Marrowtide JUCE_COMPANY_NAME)
get_target_property(_version Marrowtide JUCE_VERSION)
set(MARROWTIDE_RC_PRODUCT "${_product}")
# The company's registered name, as its other Windows products carry it.
set(MARROWTIDE_RC_COMPANY "${_company} Ltd")
set(MARROWTIDE_RC_VERSION "${_version}")
string(REPLACE "." "," _versionCommas "${_version}")
string(REGEX MATCHALL "," _commas "${_versionCommas}")
list(LENGTH _commas _commaCount)
while(_commaCount LESS 3)
    string(APPEND _versionCommas ",0")
    math(EXPR _commaCount "${_commaCount} + 1")
endwhile()
set(MARROWTIDE_RC_VERSION_COMMAS "${_versionCommas}")
set(MARROWTIDE_RC_COPYRIGHT "Copyright (C) 2026 ${MARROWTIDE_RC_COMPANY}. Licensed under the GNU GPL version 3.")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/windows/VersionInfo.rc.in"
               "${CMAKE_CURRENT_BINARY_DIR}/windows/VersionInfo.rc" @ONLY)
target_sources(Marrowtide_VST3 PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/windows/VersionInfo.rc")

# A shipped module carries no symbol table.
target_link_options(Marrowtide_VST3 PRIVATE $<$<CONFIG:Release>:-s>)

# What a user downloads (MARROWTIDE_WINDOWS_PACKAGE): the bundle, the render
# tool (tools/render, defined later), a README and the licence texts, every
# text with Windows line ends.
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt.in"
               "${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt" @ONLY)
set(_stage "${CMAKE_BINARY_DIR}/package")
set(_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:Marrowtide_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(_crlf "${CMAKE_CURRENT_SOURCE_DIR}/windows/CopyWithCrlf.cmake")
set(_copyTexts
    COMMAND ${CMAKE_COMMAND} "-DSOURCE=${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt"
            "-DDESTINATION=${_stage}/README.txt" -P "${_crlf}")
set(_textSources "${CMAKE_CURRENT_BINARY_DIR}/windows/README.txt" "${_crlf}")
foreach(_entry IN LISTS MARROWTIDE_WINDOWS_LICENCES)
    string(REPLACE "|" ";" _pair "${_entry}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _source)
    list(APPEND _copyTexts COMMAND ${CMAKE_COMMAND} "-DSOURCE=${_source}"
                                   "-DDESTINATION=${_stage}/licences/${_name}" -P "${_crlf}")
endforeach()

add_custom_command(OUTPUT "${MARROWTIDE_WINDOWS_PACKAGE}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${_stage}" "${MARROWTIDE_WINDOWS_PACKAGE}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_stage}/licences"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${_bundle}" "${_stage}/${_product}.vst3"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:marrowtide-render>" "${_stage}/"
    ${_copyTexts}
    COMMAND ${CMAKE_COMMAND} -E chdir "${_stage}"
            ${CMAKE_COMMAND} -E tar cf "${MARROWTIDE_WINDOWS_PACKAGE}" --format=zip
            "${_product}.vst3" "$<TARGET_FILE_NAME:marrowtide-render>" README.txt licences
    # The codecs' licence texts come with their sources, fetched by these.
    DEPENDS Marrowtide_VST3 marrowtide-render debian_libpng debian_libjpeg_turbo ${_textSources}
    COMMENT "Packing ${MARROWTIDE_WINDOWS_PACKAGE}"
    VERBATIM)
add_custom_target(marrowtide_windows_package DEPENDS "${MARROWTIDE_WINDOWS_PACKAGE}")
