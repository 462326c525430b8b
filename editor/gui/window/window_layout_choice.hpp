#pragma once

#include <QSize>

namespace kelvane::gui {

/// The values of the "ui"/"layout" setting.
enum class WindowLayout
{
    Unset = 0,
    Custom = 1,
    Automatic = 2,
    Wide = 3,
    Medium = 4,
    Compact = 5,
};

/// The layout that the automatic choice picks for a screen of this available size: wide,
/// medium or compact.
WindowLayout automatic_layout(const QSize& available);

} // namespace kelvane::gui
