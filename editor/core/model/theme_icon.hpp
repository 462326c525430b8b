#pragma once

#include <QIcon>
#include <QString>

namespace kelvane::model {

/**
 * The icon named `name` in the current icon theme, looked up once per theme. QIcon::fromTheme
 * searches the theme afresh on every call, and a view sizing its columns asks for the icons of a
 * thousand rows at a time, on every change of its rows: the nodes' own icons and the views'
 * come from here. For the thread that owns the application's widgets.
 */
const QIcon& theme_icon(const QString& name);

} // namespace kelvane::model
