// Single keys from the console: the terminal leaves line mode and echo while we play and
// gets its saved settings back at every way out of the process.
#include "kiln.h"

#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
int mode = 0;
struct termios oldtty;
bool exit_registered = false;

void sleep_40ms()
{
    struct timespec interval = {0, 40000000};
    nanosleep(&interval, nullptr);
}
} // namespace

void term_exit()
{
    if ( mode == 1 )
    {
        if ( isatty(STDIN_FILENO) )
            tcsetattr(STDIN_FILENO, TCSANOW, &oldtty);
        mode = 0;
    }
}

void term_init()
{
    if ( isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &oldtty) == 0 )
    {
        struct termios tty = oldtty;
        tty.c_lflag &= ~tcflag_t(ICANON | ECHO);
        tty.c_cc[VMIN] = 1;
        tty.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &tty);
        mode = 1;
    }
    if ( !exit_registered )
    {
        std::atexit(term_exit);
        exit_registered = true;
    }
}

int term_read()
{
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if ( isatty(STDIN_FILENO) && poll(&input, 1, 0) > 0 && (input.revents & POLLIN) )
    {
        unsigned char c = 0;
        if ( read(STDIN_FILENO, &c, 1) == 1 )
            return static_cast<signed char>(c);
    }
    sleep_40ms();
    return 0;
}
