// The generated options dialog of a file format: one editor per visible setting, editing the
// values that the open or save road hands to the format.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "editor/app/settings/widget_builder.hpp"
#include "editor/gui/dialogs/import_export_dialog.hpp"

namespace kelvane::gui {

// Needs a non-null options.format, which options_dialog checks before it gets here. An empty text
// hides the note.
void ImportExportDialog::show_save_warning(QLabel* note, model::Composition* composition,
                                           const QVariantMap& values) const
{
    const QString text = options.format->save_warning(composition, values);
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

QLabel* ImportExportDialog::watch_save_warning(QDialog& dialog,
                                               std::vector<app::settings::Setting>& rows,
                                               model::Composition* composition)
{
    // Parented at once, so that making it visible can never open it as a window of its own.
    auto* note = new QLabel(&dialog);
    note->setObjectName(QStringLiteral("save_warning"));
    note->setWordWrap(true);
    // Told again at each edit, from the values as they will be once the edit is stored.
    for ( app::settings::Setting& row : rows )
        row.side_effects = [this, note, composition, slug = row.slug,
                            own = row.side_effects](const QVariant& value) {
            if ( own )
                own(value);
            // The callback runs before the edit is stored, so the new value is laid over a copy:
            // with a stored as 1 and edited to 2, the warning is computed for 2.
            QVariantMap values = options.settings;
            values[slug] = value;
            show_save_warning(note, composition, values);
        };
    return note;
}

bool ImportExportDialog::options_dialog(std::unique_ptr<app::settings::SettingsGroup> settings,
                                        model::Composition* composition)
{
    if ( !options.format )
        return false;

    // Nothing to ask counts as accepted, so the road goes on without a dialog.
    if ( !settings || settings->settings().empty() )
        return true;

    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("%1 Options").arg(options.format->name()));
    auto* layout = new QFormLayout(&dialog);
    std::vector<app::settings::Setting> rows = settings->settings();
    // The callbacks must be wrapped before add_setting_rows builds the editors from these rows.
    // The rows are a copy, which leaves the settings group itself unchanged.
    QLabel* note = composition ? watch_save_warning(dialog, rows, composition) : nullptr;
    app::settings::add_setting_rows(layout, rows, options.settings);
    if ( note )
    {
        layout->addRow(note);
        // Covers the starting values, since the callbacks speak only after an edit.
        show_save_warning(note, composition, options.settings);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    return dialog.exec() == QDialog::Accepted;
}

} // namespace kelvane::gui
