# The Windows VST3 module: JUCE's image code with the codecs built from Debian's
# sources, a version resource, and a stripped Release binary.

target_link_libraries(Marrowtide PRIVATE marrowtide_image_codecs)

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
