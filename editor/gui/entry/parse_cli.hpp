#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QStringList>

#include "editor/app/cli_parser.hpp"

namespace kelvane::gui {

/// Declares every option of the program and parses `arguments` (the program path first).
app::cli::ParsedArguments parse_cli(const QStringList& arguments);

/// Whether a command line opens the main window: false when it asks for help, the version,
/// a format list, an export or a render, which all run without one.
bool opens_window(int argc, const char* const* argv);

/**
 * Picks the Qt platform before the application object exists, since Qt ends the process when
 * its platform finds no display. Unless the user named a platform, window-less runs take the
 * offscreen platform, display or not: they draw only into images, and a display's platform
 * costs them most of a small conversion's time (or the run, when the display has gone).
 * False, after one line on standard error, when the window cannot be shown.
 */
bool choose_platform(int argc, const char* const* argv);

/**
 * Hides the names of the displays from a window-less run's platform while the application
 * object starts, and puts them back when it goes, so that scripts still see them. Given a
 * display, the offscreen platform opens it for the shared OpenGL context the program asks
 * for, which nothing here draws with: that alone takes longer than the rest of the run.
 */
class DisplayAside
{
public:
    DisplayAside(int argc, const char* const* argv);
    ~DisplayAside();
    DisplayAside(const DisplayAside&) = delete;
    DisplayAside& operator=(const DisplayAside&) = delete;

private:
    std::vector<std::pair<const char*, QByteArray>> hidden_;
};

} // namespace kelvane::gui
