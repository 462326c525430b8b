#pragma once

#include <QStringList>

#include "editor/app/cli_parser.hpp"

namespace kelvane::gui {

/// Declares every option of the program and parses `arguments` (the program path first).
app::cli::ParsedArguments parse_cli(const QStringList& arguments);

} // namespace kelvane::gui
