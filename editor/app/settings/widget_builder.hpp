#pragma once

#include <vector>

#include <QVariantMap>

#include "editor/app/settings/setting.hpp"

class QFormLayout;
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

/**
 * Adds to `layout` one labelled editor per visible setting, each editing its entry of
 * `values`, the layout's widget their parent; every visible setting's value is stored in
 * `values` before its editor is made. Editors and labels are named by
 * setting_object_name(), after `name_prefix` and the setting's slug.
 */
void add_setting_rows(QFormLayout* layout, const std::vector<Setting>& settings,
                      QVariantMap& values, const QString& name_prefix = {});

/// "__settings_ROLE__PREFIXSLUG": the name of the editor ("widget") or label ("label") of a row.
QString setting_object_name(QLatin1String role, const QString& name_prefix, const QString& slug);

} // namespace kelvane::app::settings
