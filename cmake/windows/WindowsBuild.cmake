# What the Windows cross build adds to the project: the image codecs JUCE's
# graphics need, and how the programs built here are run and find the build
# tree under Wine.
include("${CMAKE_CURRENT_LIST_DIR}/WindowsCodecs.cmake")

# What a user downloads, made by the target marrowtide_windows_package.
set(MARROWTIDE_WINDOWS_PACKAGE "${CMAKE_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}-windows-x64.zip")

# The module and the render tool link JUCE and the VST3 SDK statically, which
# Debian ships under the GPL-3: the download carries the project's licence and
# the copyright file of the Debian package that the JUCE modules come from.
execute_process(COMMAND dpkg-query -S "${JUCE_MODULES_DIR}/juce_core/juce_core.h"
                OUTPUT_VARIABLE _juceOwner RESULT_VARIABLE _juceOwnerResult ERROR_QUIET)
string(REGEX REPLACE ":.*" "" _juceOwner "${_juceOwner}")
set(_juceCopyright "/usr/share/doc/${_juceOwner}/copyright")
if(NOT _juceOwnerResult EQUAL 0 OR NOT EXISTS "${_juceCopyright}")
    message(FATAL_ERROR "no Debian package owns ${JUCE_MODULES_DIR}, or it has no copyright file: "
                        "the Windows download needs JUCE's and the VST3 SDK's notices from it")
endif()
list(PREPEND MARROWTIDE_WINDOWS_LICENCES
    "Marrowtide-LICENSE.txt|${PROJECT_SOURCE_DIR}/LICENSE"
    "JUCE-and-VST3-SDK-copyright.txt|${_juceCopyright}")

# Wine shows the build machine's root as drive Z:, so paths into the build tree
# that the Windows programs built here use are written with that drive.
set(MARROWTIDE_BUILD_PATH_PREFIX "Z:")

# The tests' Windows programs run through Wine, in a prefix of their own inside
# the build folder (made on first use), without Mono or Gecko installers.
set(MARROWTIDE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run.sh"
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run.sh")
