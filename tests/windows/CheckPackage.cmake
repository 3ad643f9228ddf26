# Checks the Windows download: the module inside its bundle, the render tool, the
# README and every licence text that the project and the libraries linked into it
# ask to ship with it; and that every text file has Windows line ends.
#   cmake -DPACKAGE=<zip> -DLICENCES=<name;name...> -DWORK=<folder> -P CheckPackage.cmake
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

set(texts "README.txt")
foreach(name IN LISTS LICENCES)
    list(APPEND texts "licences/${name}")
endforeach()
set(expected "Marrowtide.vst3/Contents/x86_64-win/Marrowtide.vst3" "marrowtide-render.exe" ${texts})

foreach(entry IN LISTS expected)
    if(NOT entry IN_LIST entries)
        message(FATAL_ERROR "${PACKAGE} lacks ${entry}; it holds:\n${listing}")
    endif()
endforeach()

# Unpacked afresh, so the texts checked are the zip's own.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${PACKAGE}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${PACKAGE}: ${result}")
endif()
foreach(text IN LISTS texts)
    file(READ "${WORK}/${text}" content HEX)
    # Every LF (0a) preceded by CR (0d): no bare LF left once the CR LF pairs are gone.
    string(REGEX REPLACE "(..)" "\\1 " bytes "${content}")
    string(REPLACE "0d 0a " "" bare "${bytes}")
    if(bare MATCHES "0a ")
        message(FATAL_ERROR "${text} in ${PACKAGE} has Unix line ends")
    endif()
    if(NOT bytes MATCHES "0d 0a ")
        message(FATAL_ERROR "${text} in ${PACKAGE} has no line ends at all")
    endif()
endforeach()

file(READ "${WORK}/README.txt" readme)
foreach(phrase "C:\\Program Files\\Common Files\\VST3" "rescan" "marrowtide-render.exe")
    string(FIND "${readme}" "${phrase}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "README.txt in ${PACKAGE} does not mention ${phrase}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "${PACKAGE} holds the module, the render tool, README.txt and the licences: ${LICENCES}")
