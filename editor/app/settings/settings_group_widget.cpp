#include "editor/app/settings/settings_group_widget.hpp"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>

#include "editor/app/settings/settings_group.hpp"
#include "editor/app/settings/widget_builder.hpp"

namespace kelvane::app::settings {

namespace {

QString name_part(const SettingsGroup& group)
{
    return group.slug() + "__";
}

QString object_name(QLatin1String kind, const QString& name_part, const QString& slug)
{
    return QString("__settings_%1__%2%3").arg(kind).arg(name_part).arg(slug);
}

} // namespace

SettingsGroupWidget::SettingsGroupWidget(SettingsGroup* group, QWidget* parent)
    : QWidget(parent), group(group)
{
    auto* layout = new QFormLayout(this);
    setLayout(layout);
    QString names = name_part(*group);
    WidgetBuilder builder;

    // By index: the declarations live in the group, and building an editor declares nothing.
    for ( std::size_t i = 0; i < group->settings().size(); ++i )
    {
        const Setting& setting = group->settings()[i];
        if ( setting.type == Setting::Internal )
            continue;
        group->values()[setting.slug] = setting.get_variant(group->values());
        QWidget* editor = builder.make_setting_widget(setting, group->values());
        if ( !editor )
            continue;

        QString description = setting.description.translated();
        auto* label = new QLabel(setting.label.translated(), this);
        label->setToolTip(description);
        editor->setParent(this);
        editor->setToolTip(description);
        editor->setWhatsThis(description);
        editor->setObjectName(object_name(QLatin1String("widget"), names, setting.slug));
        label->setObjectName(object_name(QLatin1String("label"), names, setting.slug));
        layout->addRow(label, editor);
    }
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
        if ( setting.type == Setting::Internal )
            continue;
        QString description = setting.description.translated();
        if ( auto* editor = findChild<QWidget*>(object_name(QLatin1String("widget"), names, setting.slug)) )
        {
            editor->setToolTip(description);
            editor->setWhatsThis(description);
        }
        auto* label = findChild<QLabel*>(object_name(QLatin1String("label"), names, setting.slug));
        if ( !label )
            continue;
        label->setToolTip(description);
        label->setText(setting.label.translated());
    }
}

} // namespace kelvane::app::settings
