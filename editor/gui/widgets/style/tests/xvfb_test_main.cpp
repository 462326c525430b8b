// main() for the tests that look at the pixels widgets paint on a real X server: a private
// Xvfb display is started for the run and stopped at its end.
#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "xvfb_display.hpp"

namespace {

pid_t xvfb_pid = 0;

// Xvfb chooses a free display number itself and writes it to the given descriptor, so
// parallel runs never race for one.
bool start_xvfb()
{
    int fds[2];
    if ( pipe(fds) != 0 )
        return false;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                          "800x600x24", "-nolisten",  "tcp",      nullptr};
    xvfb_pid = fork();
    if ( xvfb_pid == 0 )
    {
        // The server goes with the test, even when the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp("Xvfb", const_cast<char**>(argv));
        _exit(127);
    }
    close(fds[1]);
    if ( xvfb_pid < 0 )
    {
        close(fds[0]);
        xvfb_pid = 0;
        return false;
    }

    std::string number;
    char c;
    while ( read(fds[0], &c, 1) == 1 && c != '\n' )
        number += c;
    close(fds[0]);
    if ( number.empty() )
        return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

void stop_xvfb()
{
    if ( xvfb_pid > 0 )
    {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = 0;
    }
}

} // namespace

namespace xvfb_test {
bool display_running = false;
} // namespace xvfb_test

int main(int argc, char** argv)
{
    bool listing = false;
    for ( int i = 1; i < argc; i++ )
        if ( std::strncmp(argv[i], "--gtest_list_tests", 18) == 0 )
            listing = true;

    if ( !listing )
        xvfb_test::display_running = start_xvfb();
    if ( !xvfb_test::display_running )
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    ::testing::InitGoogleTest(&argc, argv);
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    stop_xvfb();
    return result;
}
