// Runs a program as a child of its own and tells on file descriptor 3 what the tests measure of
// it: the child's process id once started ("pid N"), then, once it has ended, its wait status,
// its peak resident memory in KiB and its processor time in microseconds ("ended S K U").
//   kv_measured_run PROGRAM [ARGS...]
// A process's peak memory starts at that of the memory it replaced when it started another
// program: a child spawned straight from a test holding a gigabyte starts at a gigabyte. This
// process holds almost nothing when it starts its child, so the peak the child ends with is
// the child's own. A SIGTERM here ends the child with SIGKILL. Exits 0 once it has told the
// end, 1 when the child could not be started or waited for.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace {

volatile sig_atomic_t child = 0;

void end_child(int)
{
    if ( child > 0 )
        kill(pid_t(child), SIGKILL);
}

/// Writes text whole to the report descriptor.
bool tell(const char* text, int size)
{
    while ( size > 0 )
    {
        const ssize_t written = write(3, text, std::size_t(size));
        if ( written < 0 && errno == EINTR )
            continue;
        if ( written <= 0 )
            return false;
        text += written;
        size -= int(written);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if ( argc < 2 )
    {
        std::fprintf(stderr, "usage: kv_measured_run PROGRAM [ARGS...]\n");
        return 1;
    }
    // SIGTERM waits until the child's id is known; the child starts with no signal blocked.
    sigset_t term, none;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigemptyset(&none);
    struct sigaction action = {};
    action.sa_handler = end_child;
    sigaction(SIGTERM, &action, nullptr);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    // The report is for this process alone.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, 3);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[1], &actions, &attributes, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if ( spawned != 0 )
        return 1;
    child = pid;
    sigprocmask(SIG_UNBLOCK, &term, nullptr);
    char line[128];
    tell(line, std::snprintf(line, sizeof(line), "pid %d\n", int(pid)));
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    do
        waited = wait4(pid, &status, 0, &usage);
    while ( waited < 0 && errno == EINTR );
    if ( waited != pid )
        return 1;
    const long long processor_us =
        (long long)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 +
        usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    const int size = std::snprintf(line, sizeof(line), "ended %d %ld %lld\n", status,
                                   usage.ru_maxrss, processor_us);
    return tell(line, size) ? 0 : 1;
}
