// The generated options dialog of a file format: one editor per visible setting, editing the
// values that the open or save road hands to the format.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "editor/app/settings/widget_builder.hpp"
#include "editor/gui/dialogs/import_export_dialog.hpp"

namespace kelvane::gui {

namespace {

QString settings_object_name(const char* role, const QString& slug)
{
    return QStringLiteral("__settings_%1__%2%3").arg(QLatin1String(role), QString(), slug);
}

} // namespace

void build_settings_form(QFormLayout* layout, const app::settings::SettingsGroup& group,
                         QVariantMap& values)
{
    QWidget* dialog = layout->parentWidget();
    app::settings::WidgetBuilder builder;
    for ( const auto& setting : group.settings() )
    {
        if ( setting.type == app::settings::Setting::Internal )
            continue;

        values[setting.slug] = setting.get_variant(values);

        QWidget* editor = builder.make_setting_widget(setting, values);
        if ( !editor )
            continue;

        QString description = setting.description.translated();
        auto* label = new QLabel(setting.label.translated(), dialog);
        label->setToolTip(description);
        label->setObjectName(settings_object_name("label", setting.slug));

        editor->setParent(dialog);
        editor->setToolTip(description);
        editor->setWhatsThis(description);
        editor->setObjectName(settings_object_name("widget", setting.slug));

        layout->addRow(label, editor);
    }
}

bool ImportExportDialog::options_dialog(std::unique_ptr<app::settings::SettingsGroup> settings)
{
    if ( !options.format )
        return false;

    if ( !settings || settings->settings().empty() )
        return true;

    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("%1 Options").arg(options.format->name()));
    auto* layout = new QFormLayout(&dialog);
    build_settings_form(layout, *settings, options.settings);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    return dialog.exec() == QDialog::Accepted;
}

} // namespace kelvane::gui
