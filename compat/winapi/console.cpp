/*
 * Switches a terminal to byte-wise input without echo, polls it for single bytes, routes signals
 * to two callbacks and reads resource usage. raw_mode_active ties opening and restoring together:
 * console_open_raw sets it once saved_mode is filled and the new mode applied, and console_restore
 * clears it before putting the mode back. dispatch_signal picks a callback by signal number, so
 * install_console_signals stores both pointers before it registers the handler.
 */
#include "compat/winapi/console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace winapi {

namespace {

struct termios saved_mode;
std::atomic<int> raw_mode_active{0};
std::atomic<int> console_prepared{0};
void (*signal_handler)(int) = nullptr;
int (*event_handler)(unsigned long) = nullptr;

void restore_at_exit()
{
    console_restore();
}

void dispatch_signal(int sig)
{
    // The terminal is restored first: a handler may end the process with _exit.
    if ( sig == SIGINT || sig == SIGTERM )
    {
        if ( signal_handler )
            signal_handler(sig);
    }
    else if ( event_handler )
    {
        event_handler(sig == SIGQUIT ? CTRL_BREAK_EVENT : CTRL_CLOSE_EVENT);
    }
}

void set_handler(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

} // namespace

void console_restore()
{
    if ( raw_mode_active.exchange(0) )
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}

void console_open_raw()
{
    // The flag is taken even when standard input is no terminal, so a later call returns here
    // without trying again.
    if ( console_prepared.exchange(1) )
        return;
    if ( !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0 )
        return;
    // Starting from the saved mode keeps the other settings, ISIG among them, so Ctrl+C can still
    // raise SIGINT.
    struct termios raw = saved_mode;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if ( tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0 )
    {
        raw_mode_active.store(1);
        std::atexit(restore_at_exit);
    }
}

bool console_is_terminal()
{
    return isatty(STDIN_FILENO);
}

int console_read_key(bool* at_end)
{
    bool ended = false;
    int key = -1;
    struct pollfd pfd = {STDIN_FILENO, POLLIN, 0};
    // A failed poll, such as one interrupted by a signal, counts as no key and not as the end of
    // input.
    if ( poll(&pfd, 1, 0) > 0 )
    {
        int available = 1;
        // A pipe at its end reports readable (or hung up) with nothing in it.
        if ( !isatty(STDIN_FILENO) && ioctl(STDIN_FILENO, FIONREAD, &available) != 0 )
            available = 1;
        if ( !(pfd.revents & POLLIN) || available <= 0 )
        {
            // POLLIN with 0 bytes available means the end here: key stays -1 and ended becomes
            // true.
            ended = pfd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL);
        }
        else
        {
            unsigned char c;
            ssize_t n = read(STDIN_FILENO, &c, 1);
            if ( n == 1 )
                key = c;
            else
                ended = true;
        }
    }
    if ( at_end )
        *at_end = ended;
    return key;
}

void install_console_signals(void (*on_signal)(int), int (*on_event)(unsigned long))
{
    signal_handler = on_signal;
    event_handler = on_event;
    set_handler(SIGINT, dispatch_signal);
    set_handler(SIGTERM, dispatch_signal);
    set_handler(SIGHUP, dispatch_signal);
    set_handler(SIGQUIT, dispatch_signal);
    set_handler(SIGPIPE, SIG_IGN);
}

void reset_interrupt_signal()
{
    set_handler(SIGINT, SIG_DFL);
}

ProcessTimes process_times()
{
    struct rusage ru = {};
    getrusage(RUSAGE_SELF, &ru);
    // The cast widens before the multiplication; 2 s and 500000 us give 2500000.
    return {static_cast<int64_t>(ru.ru_utime.tv_sec) * 1000000 + ru.ru_utime.tv_usec,
            static_cast<int64_t>(ru.ru_stime.tv_sec) * 1000000 + ru.ru_stime.tv_usec};
}

int64_t peak_working_set_bytes()
{
    struct rusage ru = {};
    getrusage(RUSAGE_SELF, &ru);
    // Linux reports ru_maxrss in units of 1024 bytes.
    return static_cast<int64_t>(ru.ru_maxrss) * 1024;
}

} // namespace winapi
