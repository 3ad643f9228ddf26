#pragma once

/** The render's temporary output must not outlive the tool, whatever ends it.
    Every signal whose default action ends the process and that can be caught
    (Ctrl-C, a hang-up, kill's requests, timers, the file-size limit and the
    rest) deletes the registered file and then ends the tool as that signal
    would have; SIGPIPE is ignored, so that a reader of stderr or stdout going
    away (2>&1 | head -n 1) does not end a render whose output is a file.
    SIGXFSZ left ignored by the caller stays ignored, so that a write past the
    file-size limit fails with EFBIG and is reported as a write error.
    SIGKILL cannot be caught, and faults (SIGSEGV, SIGABRT...) are left to their
    default handling and to the sanitizers. Install once, before any thread
    starts, so that every thread inherits the handling. */
void removeTemporaryFileOnSignals();

/** The file the signal handling deletes (its path in UTF-8): set once the tool
    has created the file itself, never before (the name may be another's until
    then), cleared once it has been moved onto its target or deleted. Called on
    one thread only. */
void setTemporaryFileForSignals (const char* path);
void clearTemporaryFileForSignals();
