// The generated options dialog of a file format: one editor per visible setting, editing the
// values that the open or save road hands to the format.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>

#include "editor/app/settings/widget_builder.hpp"
#include "editor/gui/dialogs/import_export_dialog.hpp"

namespace kelvane::gui {

bool ImportExportDialog::options_dialog(std::unique_ptr<app::settings::SettingsGroup> settings)
{
    if ( !options.format )
        return false;

    if ( !settings || settings->settings().empty() )
        return true;

    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("%1 Options").arg(options.format->name()));
    auto* layout = new QFormLayout(&dialog);
    app::settings::add_setting_rows(layout, settings->settings(), options.settings);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    return dialog.exec() == QDialog::Accepted;
}

} // namespace kelvane::gui
