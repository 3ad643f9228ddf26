# Checks the Windows download: the module inside its bundle, and every licence
# text that the libraries linked into it ask to ship with it.
#   cmake -DPACKAGE=<zip> -DLICENCES=<name;name...> -P CheckPackage.cmake
cmake_minimum_required(VERSION 3.22)
if(NOT EXISTS "${PACKAGE}")
    message(FATAL_ERROR "no package at \"${PACKAGE}\" (build the target marrowtide_windows_package)")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${PACKAGE}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list ${PACKAGE}: ${result}")
endif()
string(REPLACE "\n" ";" entries "${listing}")

set(expected "Marrowtide.vst3/Contents/x86_64-win/Marrowtide.vst3")
foreach(name IN LISTS LICENCES)
    list(APPEND expected "licences/${name}")
endforeach()

foreach(entry IN LISTS expected)
    if(NOT entry IN_LIST entries)
        message(FATAL_ERROR "${PACKAGE} lacks ${entry}; it holds:\n${listing}")
    endif()
endforeach()
message(STATUS "${PACKAGE} holds the module and the licences: ${LICENCES}")
