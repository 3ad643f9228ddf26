# Cross-builds the 64-bit Windows module on Debian with MinGW-w64
# (g++-mingw-w64-x86-64-posix, gcc-mingw-w64-x86-64-posix, libz-mingw-w64-dev):
#   cmake -S . -B build/windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(MARROWTIDE_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix-thread compilers: JUCE and the tests use std::thread and std::mutex,
# which the win32-thread ones lack.
set(CMAKE_C_COMPILER ${MARROWTIDE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARROWTIDE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MARROWTIDE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MARROWTIDE_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MARROWTIDE_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${MARROWTIDE_MINGW_TRIPLE}-strip CACHE FILEPATH "")

# Everything the compiler brings (libstdc++, libgcc, winpthreads) linked in,
# so a module or test imports only Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Headers and libraries only from the MinGW root; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MARROWTIDE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's JUCE package: its modules are sources, and the juceaide it imports
# runs on the build machine, which is all the cross build needs of it.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE CMake package")
