// POSIX stand-ins of the Windows console services the transcoder uses: whether standard
// input is a console or a pipe, reading one key without blocking (the terminal is switched
// to non-canonical, no-echo input and restored at every exit), console-control and
// termination signals delivered to a handler, and the process's CPU times and peak memory.
#pragma once

#include <cstdint>

namespace winapi {

// Prepares standard input for single-key reads when it is a terminal: non-canonical mode
// without echo. The previous mode is restored at exit, on termination signals and before
// a hard exit (restore_console). Calling it again does nothing.
void console_open_raw();
// Puts the terminal back as it was before console_open_raw (async-signal-safe).
void console_restore();
// Whether standard input is a console (a terminal) rather than a pipe or file.
bool console_is_terminal();
// One byte from standard input without blocking: a pending key of the terminal, or a byte a
// pipe or file has ready. -1 when nothing is available (also at end of input); at_end, when
// given, tells whether standard input has ended, so that no key can come any more.
int console_read_key(bool* at_end = nullptr);

// Console-control events of the Windows console, as the POSIX signals deliver them.
enum ConsoleEvent
{
    CTRL_C_EVENT = 0,     // SIGINT
    CTRL_BREAK_EVENT = 1, // SIGQUIT
    CTRL_CLOSE_EVENT = 2, // SIGHUP: the terminal went away
    CTRL_LOGOFF_EVENT = 5,
    CTRL_SHUTDOWN_EVENT = 6,
};
// Installs on_signal for SIGINT and SIGTERM, and on_event for SIGHUP (CTRL_CLOSE_EVENT) and
// SIGQUIT (CTRL_BREAK_EVENT). Handlers run in signal context: they may only touch atomics and
// call async-signal-safe functions. SIGPIPE is ignored, so a closed output pipe surfaces as a
// write error (EPIPE) instead of ending the process before the trailer.
void install_console_signals(void (*on_signal)(int), int (*on_event)(unsigned long));
// Puts SIGINT back to its default action (while a question is asked on the terminal).
void reset_interrupt_signal();

struct ProcessTimes
{
    int64_t user_us;
    int64_t sys_us;
};
ProcessTimes process_times();
// Peak resident memory in bytes.
int64_t peak_working_set_bytes();

} // namespace winapi
