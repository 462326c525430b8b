#pragma once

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
 * its platform finds no display: window-less runs without a display take the offscreen
 * platform. False, after one line on standard error, when the window cannot be shown.
 */
bool choose_platform(int argc, const char* const* argv);

} // namespace kelvane::gui
