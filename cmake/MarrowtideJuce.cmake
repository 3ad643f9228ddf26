# Settings shared by every target that compiles JUCE code or includes JUCE
# headers. The headers' class layouts depend on these macros, so our own
# libraries must see exactly what the JUCE sources linked with them see.
set(MARROWTIDE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# JUCE's headers without any of its compiled code: our libraries compile
# against these and the final executable or plug-in supplies JUCE itself.
add_library(marrowtide_juce_headers INTERFACE)
target_include_directories(marrowtide_juce_headers SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
target_compile_definitions(marrowtide_juce_headers INTERFACE
    ${MARROWTIDE_JUCE_DEFINITIONS}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_MODULE_AVAILABLE_juce_core=1)

set(MARROWTIDE_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)

# A library of our own code for the plug-in module (processor/, editor/, the
# entry in plugin/): marrowtide_add_plugin_library(<name> STATIC|OBJECT <sources>).
# It is compiled as JUCE compiles the module's code, with hidden symbols, so
# that the module exports its format's entry points and nothing of ours.
function(marrowtide_add_plugin_library target kind)
    add_library(${target} ${kind} ${ARGN})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${MARROWTIDE_WARNINGS})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# Every file of ours includes JUCE's module headers, which take several times
# longer to compile than the file's own code. The files of a target are
# therefore compiled together, up to 16 in one unit, so that a build pays for
# those headers once per unit instead of once per file.
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
function(marrowtide_compile_together)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON)
endfunction()
