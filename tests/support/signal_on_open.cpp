// Preloaded into a program under test: the first time the program opens for writing a file
// whose name holds ".part" (a new file written beside an old one), it gets the signals numbered
// in KV_SIGNAL_ON_OPEN (a list separated by commas), one after the other, right after the
// open. They then come while that file is being written, at the same point of every run, and
// each is handled before the next is sent.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One shot for the whole process: threads may open files at the same time, and the atomic exchange
// in signal_if_new_file lets just one of them send the signals.
std::atomic<bool> sent{false};

void signal_if_new_file(const char* path, bool writing, bool opened)
{
    const char* numbers = std::getenv("KV_SIGNAL_ON_OPEN");
    // The exchange stands last, so an open that fails, only reads or has another name does not use
    // up the one shot. It also sets the flag before the first signal goes out, so a handler that
    // itself opens a ".part" file gets no second round.
    if ( !numbers || !opened || !writing || !path || !std::strstr(path, ".part") ||
         sent.exchange(true) )
        return;
    // strtol moves next to the end of the number it read: with "15,2" the loop raises 15, stops at
    // the comma, steps over it and raises 2.
    for ( char* next = const_cast<char*>(numbers); *next; )
    {
        ::raise(static_cast<int>(std::strtol(next, &next, 10)));
        if ( *next == ',' )
            next++;
    }
}

bool writes(int flags)
{
    // The access mode is a field, not a set of flags: O_RDONLY is 0 on Linux and cannot be tested
    // as a bit, so O_WRONLY and O_RDWR are recognised by differing from it.
    return (flags & O_ACCMODE) != O_RDONLY;
}

bool writes(const char* mode)
{
    // "r+" counts as writing because of its plus sign; "rb" does not.
    return mode && std::strpbrk(mode, "wa+");
}

template <typename Function>
Function next(const char* name)
{
    // RTLD_NEXT looks in the libraries loaded after this one; a plain lookup could find the
    // wrapper itself, which would then call itself without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

mode_t mode_of(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

// The address is looked up on the first call and kept, and #name makes each wrapper forward to the
// function it stands in for. The signals go out once the real call has returned, when the file
// exists.
#define KV_OPEN(name)                                                                              \
    int name(const char* path, int flags, ...)                                                     \
    {                                                                                              \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode_t mode = mode_of(flags, arguments);                                                   \
        va_end(arguments);                                                                         \
        static auto real = next<int (*)(const char*, int, ...)>(#name);                            \
        int fd = real(path, flags, mode);                                                          \
        signal_if_new_file(path, writes(flags), fd >= 0);                                          \
        return fd;                                                                                 \
    }

#define KV_OPENAT(name)                                                                            \
    int name(int folder, const char* path, int flags, ...)                                         \
    {                                                                                              \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode_t mode = mode_of(flags, arguments);                                                   \
        va_end(arguments);                                                                         \
        static auto real = next<int (*)(int, const char*, int, ...)>(#name);                       \
        int fd = real(folder, path, flags, mode);                                                  \
        signal_if_new_file(path, writes(flags), fd >= 0);                                          \
        return fd;                                                                                 \
    }

#define KV_FOPEN(name)                                                                             \
    FILE* name(const char* path, const char* mode)                                                 \
    {                                                                                              \
        static auto real = next<FILE* (*)(const char*, const char*)>(#name);                       \
        FILE* file = real(path, mode);                                                             \
        signal_if_new_file(path, writes(mode), file != nullptr);                                   \
        return file;                                                                               \
    }

// The names with 64 are separate symbols, which programs built for large files may call, so they
// need wrappers of their own. C linkage keeps the names as the dynamic linker looks for them.
KV_OPEN(open)
KV_OPEN(open64)
KV_OPENAT(openat)
KV_OPENAT(openat64)
KV_FOPEN(fopen)
KV_FOPEN(fopen64)

} // extern "C"
