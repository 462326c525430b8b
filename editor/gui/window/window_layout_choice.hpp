#pragma once

#include <QMargins>
#include <QRect>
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

/// Where the client area of a window goes so that the whole window, its frame included, lies
/// within the available part of the screen: as large as asked for when there is room, moved
/// no more than needed.
QRect fitted_geometry(const QRect& available, const QRect& client, const QMargins& frame);

} // namespace kelvane::gui
