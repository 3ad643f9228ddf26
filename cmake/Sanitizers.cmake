# Builds everything (our code and every copy of JUCE compiled here) with the
# sanitizers named in MARROWTIDE_SANITIZE, e.g. "address,undefined" or "thread".
# The flags go on every target added after this file is included, so a module
# loaded by the host tests and the host itself share one sanitizer runtime.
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
endif()
