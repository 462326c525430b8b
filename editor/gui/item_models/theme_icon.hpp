#pragma once

#include <QIcon>
#include <QString>

namespace kelvane::gui::item_models {

/**
 * The icon named `name` in the current icon theme, looked up once per theme. QIcon::fromTheme
 * searches the theme afresh on every call, and a view sizing its columns asks for the icons of a
 * thousand rows at a time, on every change of its rows.
 */
const QIcon& theme_icon(const QString& name);

} // namespace kelvane::gui::item_models
