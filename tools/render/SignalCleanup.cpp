#include "SignalCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <initializer_list>
#ifdef _WIN32
 #include <io.h>
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace
{
    // The handler may only read what it finds here, with async-signal-safe calls
    // (unlink, sigaction, raise): the path is complete before the flag says so.
    // Windows takes a name outside the ANSI code page only in UTF-16.
   #ifdef _WIN32
    wchar_t temporaryPath[32768] = {};
   #else
    char temporaryPath[4096] = {};
   #endif
    volatile std::sig_atomic_t haveTemporaryPath = 0;

    extern "C" void removeTemporaryFileAndEnd (int signalNumber)
    {
        if (haveTemporaryPath != 0)
        {
           #ifdef _WIN32
            ::_wunlink (temporaryPath);
           #else
            ::unlink (temporaryPath);
           #endif
        }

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

    forEachEndingSignal ([&] (int signalNumber)
    {
        // Started with SIGXFSZ ignored, a write past the file-size limit fails
        // instead (EFBIG), and the tool reports it as any write error.
        struct sigaction inherited {};
        if (signalNumber == SIGXFSZ && ::sigaction (signalNumber, nullptr, &inherited) == 0
            && inherited.sa_handler == SIG_IGN)
            return;
        ::sigaction (signalNumber, &handling, nullptr);
    });

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction (SIGPIPE, &ignore, nullptr);
   #endif
}

void setTemporaryFileForSignals (const char* path)
{
    haveTemporaryPath = 0;
    std::atomic_signal_fence (std::memory_order_seq_cst);

   #ifdef _WIN32
    const auto length = ::MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, temporaryPath,
                                               (int) (sizeof (temporaryPath) / sizeof (temporaryPath[0])));
    if (length <= 0)
        return; // not reached with a path the file system accepts
   #else
    if (std::strlen (path) >= sizeof (temporaryPath))
        return; // not reached with a path the file system accepts

    std::strcpy (temporaryPath, path);
   #endif
    std::atomic_signal_fence (std::memory_order_seq_cst);
    haveTemporaryPath = 1;
}

void clearTemporaryFileForSignals()
{
    haveTemporaryPath = 0;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}
