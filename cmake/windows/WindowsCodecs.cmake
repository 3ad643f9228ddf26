# The image codecs of the Windows build. Debian's JUCE leaves out its bundled
# libpng and libjpeg (it links the system's), and MinGW brings only zlib: so
# libpng and libjpeg-turbo come from Debian's source packages, fetched while
# the build runs and built here as static MinGW libraries. No third-party
# source is kept in the repository.
include(ExternalProject)

set(MARROWTIDE_CODECS_DIR "${CMAKE_BINARY_DIR}/codecs")
set(_codecPrefix "${MARROWTIDE_CODECS_DIR}/install")
set(_fetch "${CMAKE_CURRENT_LIST_DIR}/fetch-debian-source.sh")
set(_toolchain "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake")
set(_mingwZlib "${CMAKE_FIND_ROOT_PATH}/lib/libz.a")

set(_commonArgs
    -DCMAKE_TOOLCHAIN_FILE=${_toolchain}
    -DCMAKE_BUILD_TYPE=Release
    # Never installed (the build copies what it needs), but their scripts want one.
    -DCMAKE_INSTALL_PREFIX=${MARROWTIDE_CODECS_DIR}/unused
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
if(CCACHE_PROGRAM)
    list(APPEND _commonArgs -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()

# libjpeg-turbo without its SIMD code (that needs an assembler the build does
# not otherwise use; JUCE decodes no JPEG on a hot path).
ExternalProject_Add(debian_libjpeg_turbo
    PREFIX "${MARROWTIDE_CODECS_DIR}/jpeg"
    SOURCE_DIR "${MARROWTIDE_CODECS_DIR}/jpeg/source"
    DOWNLOAD_COMMAND "${_fetch}" "${MARROWTIDE_CODECS_DIR}/jpeg/fetch" libjpeg-turbo
                     "${MARROWTIDE_CODECS_DIR}/jpeg/source"
    UPDATE_COMMAND ""
    CMAKE_ARGS ${_commonArgs}
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # The library alone: its command-line programs are not needed.
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpeg-static
    # JUCE includes libjpeg with JPEG_INTERNALS defined, so jpegint.h goes along.
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libjpeg.a "${_codecPrefix}/lib/"
            COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/jconfig.h <SOURCE_DIR>/jpeglib.h
                    <SOURCE_DIR>/jmorecfg.h <SOURCE_DIR>/jerror.h <SOURCE_DIR>/jpegint.h
                    "${_codecPrefix}/include/"
    BUILD_BYPRODUCTS "${_codecPrefix}/lib/libjpeg.a"
    LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON
    LOG_OUTPUT_ON_FAILURE ON)

ExternalProject_Add(debian_libpng
    PREFIX "${MARROWTIDE_CODECS_DIR}/png"
    SOURCE_DIR "${MARROWTIDE_CODECS_DIR}/png/source"
    DOWNLOAD_COMMAND "${_fetch}" "${MARROWTIDE_CODECS_DIR}/png/fetch" libpng1.6
                     "${MARROWTIDE_CODECS_DIR}/png/source"
    UPDATE_COMMAND ""
    CMAKE_ARGS ${_commonArgs}
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
        -DZLIB_LIBRARY=${_mingwZlib} -DZLIB_INCLUDE_DIR=${CMAKE_FIND_ROOT_PATH}/include
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target png_static
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libpng16.a "${_codecPrefix}/lib/"
            COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/pnglibconf.h <SOURCE_DIR>/png.h
                    <SOURCE_DIR>/pngconf.h "${_codecPrefix}/include/"
    BUILD_BYPRODUCTS "${_codecPrefix}/lib/libpng16.a"
    LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON
    LOG_OUTPUT_ON_FAILURE ON)

# Imported targets need their include folder to exist when the build is configured.
file(MAKE_DIRECTORY "${_codecPrefix}/include" "${_codecPrefix}/lib")

# What a target that compiles JUCE's graphics (or only its core, for zlib) links.
# The jpeglib.h wrapper comes first on the include path, the real header after it.
add_library(marrowtide_image_codecs INTERFACE)
target_include_directories(marrowtide_image_codecs SYSTEM INTERFACE
    "${CMAKE_CURRENT_LIST_DIR}/include"
    "${_codecPrefix}/include")
target_link_libraries(marrowtide_image_codecs INTERFACE
    "${_codecPrefix}/lib/libpng16.a"
    "${_codecPrefix}/lib/libjpeg.a"
    "${_mingwZlib}")
add_dependencies(marrowtide_image_codecs debian_libjpeg_turbo debian_libpng)

# The licence texts that ship beside the module: the two codecs, and zlib and
# the MinGW-w64 runtime, which are linked in statically as well.
set(MARROWTIDE_WINDOWS_LICENCES
    "libpng-LICENSE.txt|${MARROWTIDE_CODECS_DIR}/png/source/LICENSE"
    "libjpeg-turbo-LICENSE.txt|${MARROWTIDE_CODECS_DIR}/jpeg/source/LICENSE.md"
    "libjpeg-turbo-README.ijg.txt|${MARROWTIDE_CODECS_DIR}/jpeg/source/README.ijg"
    "zlib-copyright.txt|/usr/share/doc/libz-mingw-w64-dev/copyright"
    "mingw-w64-runtime-copyright.txt|/usr/share/doc/mingw-w64-x86-64-dev/copyright")
