# Links a test executable to the plug-in's shared code exactly as the VST3
# module uses it: JUCE and our code come from that one library, and the test
# compiles with the same JUCE headers and settings.
function(marrowtide_link_shared_code target)
    target_link_libraries(${target} PRIVATE Marrowtide)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Marrowtide,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Marrowtide,COMPILE_DEFINITIONS>)
endfunction()
