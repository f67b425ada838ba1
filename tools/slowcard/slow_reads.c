// A slow memory card without a tracer: loaded with LD_PRELOAD into a
// program, it holds up every read of a folder under SLOW_READS_DIR (the
// folder opened, and its end read) by SLOW_READS_MS milliseconds (300 when
// unset), and every opening of a file under it by SLOW_READS_FILE_MS (0
// when unset), on whatever thread reads, as a card reader answering slowly
// would. Unlike a tracer, it stops no thread at its other system calls, so
// what a window's answer times show is the program's own.
//
// Each such read made on the program's first thread (the window's, in a Qt
// program) is named on standard error, "slow-reads: window thread: WHAT
// PATH at MS" (the wall clock in milliseconds since the epoch) with the
// call stack, so that a read left on the window's thread is found.
//
//   cc -O2 -shared -fPIC -o slow_reads.so slow_reads.c -ldl
//   SLOW_READS_DIR=/media/card LD_PRELOAD=$PWD/slow_reads.so heatshelf /media/card
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#define MAX_DIRS 256

static pthread_mutex_t dirs_lock = PTHREAD_MUTEX_INITIALIZER;
static DIR* slow_dirs[MAX_DIRS];

static const char* prefix(void)
{
    const char* p = getenv("SLOW_READS_DIR");
    return p != NULL && p[0] != '\0' ? p : NULL;
}

static int under_prefix(const char* path)
{
    const char* p = prefix();
    if (p == NULL || path == NULL)
        return 0;
    char full[4096];
    if (path[0] != '/') {
        if (getcwd(full, sizeof full) == NULL)
            return 0;
        size_t n = strlen(full);
        if (snprintf(full + n, sizeof full - n, "/%s", path) >= (int)(sizeof full - n))
            return 0;
        path = full;
    }
    const size_t len = strlen(p);
    return strncmp(path, p, len) == 0 && (path[len] == '\0' || path[len] == '/' || p[len - 1] == '/');
}

static long env_ms(const char* name, long fallback)
{
    const char* v = getenv(name);
    return v != NULL && v[0] != '\0' ? strtol(v, NULL, 10) : fallback;
}

static void hold(long ms)
{
    if (ms <= 0)
        return;
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {}
}

// Names a read made on the program's first thread, with its stack.
static void name_if_window(const char* what, const char* path)
{
    if ((pid_t)syscall(SYS_gettid) != getpid())
        return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char line[4200];
    const int n = snprintf(line, sizeof line, "slow-reads: window thread: %s %s at %lld\n", what,
                           path != NULL ? path : "", (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
    if (n > 0)
        (void)!write(2, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
    void* frames[48];
    const int count = backtrace(frames, 48);
    backtrace_symbols_fd(frames, count, 2);
}

static void remember(DIR* d)
{
    pthread_mutex_lock(&dirs_lock);
    for (int i = 0; i < MAX_DIRS; ++i) {
        if (slow_dirs[i] == NULL) {
            slow_dirs[i] = d;
            break;
        }
    }
    pthread_mutex_unlock(&dirs_lock);
}

static int forget(DIR* d, int drop)
{
    int found = 0;
    pthread_mutex_lock(&dirs_lock);
    for (int i = 0; i < MAX_DIRS; ++i) {
        if (slow_dirs[i] == d) {
            found = 1;
            if (drop)
                slow_dirs[i] = NULL;
            break;
        }
    }
    pthread_mutex_unlock(&dirs_lock);
    return found;
}

DIR* opendir(const char* path)
{
    static DIR* (*real)(const char*);
    if (real == NULL)
        real = (DIR * (*)(const char*)) dlsym(RTLD_NEXT, "opendir");
    DIR* d = real(path);
    if (d != NULL && under_prefix(path)) {
        name_if_window("opendir", path);
        hold(env_ms("SLOW_READS_MS", 300));
        remember(d);
    }
    return d;
}

// The end of a slow folder is one more read of the card.
static void at_end(DIR* d, const void* entry)
{
    if (entry == NULL && forget(d, 0)) {
        name_if_window("readdir end", "");
        hold(env_ms("SLOW_READS_MS", 300));
    }
}

struct dirent* readdir(DIR* d)
{
    static struct dirent* (*real)(DIR*);
    if (real == NULL)
        real = (struct dirent * (*)(DIR*)) dlsym(RTLD_NEXT, "readdir");
    struct dirent* e = real(d);
    at_end(d, e);
    return e;
}

struct dirent64* readdir64(DIR* d)
{
    static struct dirent64* (*real)(DIR*);
    if (real == NULL)
        real = (struct dirent64 * (*)(DIR*)) dlsym(RTLD_NEXT, "readdir64");
    struct dirent64* e = real(d);
    at_end(d, e);
    return e;
}

int closedir(DIR* d)
{
    static int (*real)(DIR*);
    if (real == NULL)
        real = (int (*)(DIR*))dlsym(RTLD_NEXT, "closedir");
    forget(d, 1);
    return real(d);
}

// A file of the card opened: held when it is no folder.
static void opening(const char* path, int flags)
{
    if ((flags & O_DIRECTORY) != 0 || !under_prefix(path))
        return;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    name_if_window("open", path);
    hold(env_ms("SLOW_READS_FILE_MS", 0));
}

#define OPEN_LIKE(name)                                                                                                \
    int name(const char* path, int flags, ...)                                                                         \
    {                                                                                                                  \
        static int (*real)(const char*, int, ...);                                                                     \
        if (real == NULL)                                                                                              \
            real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name);                                            \
        mode_t mode = 0;                                                                                               \
        if ((flags & (O_CREAT | O_TMPFILE)) != 0) {                                                                    \
            va_list ap;                                                                                                \
            va_start(ap, flags);                                                                                       \
            mode = va_arg(ap, mode_t);                                                                                 \
            va_end(ap);                                                                                                \
        }                                                                                                              \
        opening(path, flags);                                                                                          \
        return real(path, flags, mode);                                                                                \
    }

OPEN_LIKE(open)
OPEN_LIKE(open64)

FILE* fopen(const char* path, const char* mode)
{
    static FILE* (*real)(const char*, const char*);
    if (real == NULL)
        real = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    opening(path, 0);
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    static FILE* (*real)(const char*, const char*);
    if (real == NULL)
        real = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    opening(path, 0);
    return real(path, mode);
}
