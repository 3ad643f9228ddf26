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
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/windows/VersionInfo.rc.in"
               "${CMAKE_CURRENT_BINARY_DIR}/windows/VersionInfo.rc" @ONLY)
target_sources(Marrowtide_VST3 PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/windows/VersionInfo.rc")

# A shipped module carries no symbol table.
target_link_options(Marrowtide_VST3 PRIVATE $<$<CONFIG:Release>:-s>)

# What a user downloads (MARROWTIDE_WINDOWS_PACKAGE): the bundle and the
# licence texts of the libraries linked into it.
set(_stage "${CMAKE_BINARY_DIR}/package")
set(_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:Marrowtide_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(_copyLicences)
foreach(_entry IN LISTS MARROWTIDE_WINDOWS_LICENCES)
    string(REPLACE "|" ";" _pair "${_entry}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _source)
    list(APPEND _copyLicences COMMAND ${CMAKE_COMMAND} -E copy "${_source}" "${_stage}/licences/${_name}")
endforeach()

add_custom_command(OUTPUT "${MARROWTIDE_WINDOWS_PACKAGE}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${_stage}" "${MARROWTIDE_WINDOWS_PACKAGE}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_stage}/licences"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${_bundle}" "${_stage}/${_product}.vst3"
    ${_copyLicences}
    COMMAND ${CMAKE_COMMAND} -E chdir "${_stage}"
            ${CMAKE_COMMAND} -E tar cf "${MARROWTIDE_WINDOWS_PACKAGE}" --format=zip "${_product}.vst3" licences
    # The codecs' licence texts come with their sources, fetched by these.
    DEPENDS Marrowtide_VST3 debian_libpng debian_libjpeg_turbo
    COMMENT "Packing ${MARROWTIDE_WINDOWS_PACKAGE}"
    VERBATIM)
add_custom_target(marrowtide_windows_package DEPENDS "${MARROWTIDE_WINDOWS_PACKAGE}")
