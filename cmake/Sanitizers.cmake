# Builds everything (our code and every copy of JUCE compiled here) with the
# sanitizers named in MARROWTIDE_SANITIZE, e.g. "address,undefined" or "thread".
# The flags go on every target added after this file is included (after JUCE is
# found), so a module loaded by the host tests and the host share one runtime.
set(MARROWTIDE_SANITIZE "" CACHE STRING
    "Sanitizers for every target: empty, address,undefined, or thread")

if(MARROWTIDE_SANITIZE)
    set(sanitizeFlags -fsanitize=${MARROWTIDE_SANITIZE} -fno-omit-frame-pointer -g1)
    if(MARROWTIDE_SANITIZE MATCHES "undefined")
        # A report must fail the test that caused it, not only print.
        list(APPEND sanitizeFlags -fno-sanitize-recover=all)
    endif()
    add_compile_options(${sanitizeFlags})
    add_link_options(${sanitizeFlags})

    # These builds check, they are not timed. Under AddressSanitizer + UBSan, -Og
    # keeps the reports' stacks whole and compiles JUCE's instrumented units a fifth
    # to a half faster than -O1 (and far faster than a release's -O3); most tests
    # run as fast as at -O1, and the state fuzz, one long loop that takes about two
    # thirds longer, starts first, beside the others. ThreadSanitizer stays at -O1:
    # at -Og more values live in memory, every access to them is instrumented, and
    # the concurrency test through the module took 14 to 172 s where -O1 took 6 to 20.
    if(MARROWTIDE_SANITIZE MATCHES "thread")
        set(sanitizeOptimisation -O1)
    else()
        set(sanitizeOptimisation -Og)
    endif()
    foreach(flagVar CMAKE_C_FLAGS_RELEASE CMAKE_CXX_FLAGS_RELEASE)
        string(REPLACE "-O3" "${sanitizeOptimisation}" ${flagVar} "${${flagVar}}")
    endforeach()
    get_target_property(juceConfigFlags juce_recommended_config_flags INTERFACE_COMPILE_OPTIONS)
    string(REPLACE "-O3" "${sanitizeOptimisation}" juceConfigFlags "${juceConfigFlags}")
    set_target_properties(juce_recommended_config_flags PROPERTIES INTERFACE_COMPILE_OPTIONS "${juceConfigFlags}")
endif()

# Under ThreadSanitizer, JUCE's graphics code is compiled without instrumentation:
# it runs on the message thread alone, and with every pixel of the software
# renderer instrumented the concurrency tests spent their time painting the
# editor instead of interleaving threads. Races between that thread and the audio
# or automation threads still show: every other unit, ours and JUCE's, is
# instrumented. Called in each folder that compiles JUCE, as the source
# property belongs to the folder.
function(marrowtide_uninstrumented_juce_graphics)
    if(MARROWTIDE_SANITIZE MATCHES "thread")
        set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
            PROPERTIES COMPILE_OPTIONS "-fno-sanitize=thread")
    endif()
endfunction()
