/*
 * Shows a plain settings group as a form and keeps its texts in the current language. The
 * constructor builds the rows over the group's own values; a language change finds the editors and
 * labels again by object name. Both paths take the name prefix from one helper, and a mismatch
 * would leave the old texts standing.
 */
#include "editor/app/settings/settings_group_widget.hpp"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>

#include "editor/app/settings/settings_group.hpp"
#include "editor/app/settings/widget_builder.hpp"

namespace kelvane::app::settings {

namespace {

// For the slug "defaults" this gives "defaults__", the GROUP part of
// "__settings_widget__defaults__width".
QString name_part(const SettingsGroup& group)
{
    return group.slug() + "__";
}

} // namespace

SettingsGroupWidget::SettingsGroupWidget(SettingsGroup* group, QWidget* parent)
    : QWidget(parent), group(group)
{
    auto* layout = new QFormLayout(this);
    setLayout(layout);
    add_setting_rows(layout, group->settings(), group->values(), name_part(*group));
}

SettingsGroupWidget::~SettingsGroupWidget() = default;

void SettingsGroupWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() != QEvent::LanguageChange )
        return;

    QString names = name_part(*group);
    for ( const Setting& setting : group->settings() )
    {
        // An Internal setting has no row, so there is nothing to look up.
        if ( setting.type == Setting::Internal )
            continue;
        QString description = setting.description.translated();
        if ( auto* editor = findChild<QWidget*>(
                 setting_object_name(QLatin1String("widget"), names, setting.slug)) )
        {
            editor->setToolTip(description);
            editor->setWhatsThis(description);
        }
        auto* label =
            findChild<QLabel*>(setting_object_name(QLatin1String("label"), names, setting.slug));
        if ( !label )
            continue;
        label->setToolTip(description);
        label->setText(setting.label.translated());
    }
}

} // namespace kelvane::app::settings
