#pragma once

#include <QVariantMap>

#include "editor/app/settings/setting.hpp"

class QWidget;

namespace kelvane::app::settings {

/**
 * Builds the editor of one setting, filled with its current value in a values map and
 * wired so that every edit is written into that map at once and passed to the setting's
 * side effect.
 */
class WidgetBuilder
{
public:
    /**
     * A new widget without parent, or null for a setting that gets no editor. `values`
     * must outlive the widget: its handlers keep the map's address.
     */
    QWidget* make_setting_widget(const Setting& setting, QVariantMap& values) const;
};

} // namespace kelvane::app::settings
