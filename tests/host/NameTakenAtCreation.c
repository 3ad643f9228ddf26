/* Preloaded into the render tool by RenderToolTest (LD_PRELOAD). When the tool
   first creates a hidden ".mt" temporary file, another file takes that name
   first and the tool is sent SIGTERM: what a signal would find had it come
   after the tool chose the name, while the name turned out to be taken. */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE /* its inline open() would clash with the one defined here */
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <string.h>
#include <unistd.h>

typedef int (*OpenFunction) (const char*, int, ...);

static const char otherFile[] = "another program's file";

int open (const char* path, int flags, ...)
{
    static int done = 0;
    const OpenFunction next = (OpenFunction) dlsym (RTLD_NEXT, "open");
    const char* slash = strrchr (path, '/');
    const char* name = slash != NULL ? slash + 1 : path;
    int mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0)
    {
        va_list arguments;
        va_start (arguments, flags);
        mode = va_arg (arguments, int);
        va_end (arguments);
    }

    if (! done && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && strncmp (name, ".mt", 3) == 0)
    {
        done = 1;
        const int other = next (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (other >= 0)
        {
            const ssize_t written = write (other, otherFile, sizeof (otherFile) - 1);
            (void) written; /* the test reads what the file holds */
            close (other);
        }
        raise (SIGTERM);
    }
    return next (path, flags, mode);
}

/* One function in glibc on 64-bit systems; a build with 64-bit file offsets calls this name. */
int open64 (const char* path, int flags, ...) __attribute__ ((alias ("open")));
