#include "SignalCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace
{
    // The handler may only read what it finds here, with async-signal-safe calls
    // (unlink, sigaction, raise): the path is complete before the flag says so.
    char temporaryPath[4096] = {};
    volatile std::sig_atomic_t haveTemporaryPath = 0;

    extern "C" void removeTemporaryFileAndEnd (int signalNumber)
    {
        if (haveTemporaryPath != 0)
            ::unlink (temporaryPath);

       #ifdef _WIN32
        std::signal (signalNumber, SIG_DFL);
       #else
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction (signalNumber, &byDefault, nullptr);

        // The signal is blocked while its handler runs: let it through now.
        sigset_t justThisOne;
        sigemptyset (&justThisOne);
        sigaddset (&justThisOne, signalNumber);
        ::sigprocmask (SIG_UNBLOCK, &justThisOne, nullptr);
       #endif
        std::raise (signalNumber);
    }

    /** The signals whose default action ends the process, other than faults. */
    template <typename Visit>
    void forEachEndingSignal (Visit&& visit)
    {
        for (int signalNumber : { SIGINT, SIGTERM })
            visit (signalNumber);
       #ifdef _WIN32
        #ifdef SIGBREAK // Ctrl-Break
        visit (SIGBREAK);
        #endif
       #else
        for (int signalNumber : { SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                  SIGXCPU, SIGXFSZ, SIGIO })
            visit (signalNumber);
        #ifdef SIGPWR
        visit (SIGPWR);
        #endif
        #ifdef SIGSTKFLT
        visit (SIGSTKFLT);
        #endif
        #ifdef SIGRTMIN
        for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
            visit (signalNumber);
        #endif
       #endif
    }
}

void removeTemporaryFileOnSignals()
{
   #ifdef _WIN32
    forEachEndingSignal ([] (int signalNumber) { std::signal (signalNumber, removeTemporaryFileAndEnd); });
   #else
    struct sigaction handling {};
    handling.sa_handler = removeTemporaryFileAndEnd;
    // A second signal waits until the first has deleted the file and ended the tool.
    sigemptyset (&handling.sa_mask);
    forEachEndingSignal ([&] (int signalNumber) { sigaddset (&handling.sa_mask, signalNumber); });

    forEachEndingSignal ([&] (int signalNumber) { ::sigaction (signalNumber, &handling, nullptr); });

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction (SIGPIPE, &ignore, nullptr);
   #endif
}

void setTemporaryFileForSignals (const char* path)
{
    haveTemporaryPath = 0;
    std::atomic_signal_fence (std::memory_order_seq_cst);

    if (std::strlen (path) >= sizeof (temporaryPath))
        return; // not reached with a path the file system accepts

    std::strcpy (temporaryPath, path);
    std::atomic_signal_fence (std::memory_order_seq_cst);
    haveTemporaryPath = 1;
}

void clearTemporaryFileForSignals()
{
    haveTemporaryPath = 0;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}
