#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "editor/app/settings/settings_group.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/model/document/io_options.hpp"

class QDialog;
class QFileDialog;
class QLabel;
class QWidget;

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * Asks for the file of one open or save road and for the options of its format, filling a
 * copy of the caller's io options. It remembers nothing between roads: callers keep the
 * record they read back with io_options().
 */
class ImportExportDialog
{
public:
    ImportExportDialog(const io::Options& options, QWidget* parent);

    const io::Options& io_options() const;

    /// Open road: a file among the importers, then the format's open options.
    bool import_dialog();
    /// Save road: a file among the exporters, the overwrite question, then the save options.
    bool export_dialog(model::Composition* composition);
    /// The generated options dialog; true when accepted or when there is nothing to ask. For a
    /// composition to save, it shows what saving with the values shown would warn of.
    bool options_dialog(std::unique_ptr<app::settings::SettingsGroup> settings,
                        model::Composition* composition = nullptr);

    /// The name filters the last set-up gave to the file dialog, in format order.
    const QStringList& name_filters() const;

private:
    void setup_file_dialog(QFileDialog& dialog, const std::vector<io::ImportExport*>& formats,
                           io::ImportExport* selected, bool add_all);
    bool show_file_dialog(QFileDialog& dialog, const std::vector<io::ImportExport*>& formats,
                          io::ImportExport::Direction direction);
    void apply_native_option(QFileDialog& dialog) const;
    /// Title, accept mode and file mode (QFileDialog's enums) and the native-dialog option.
    void prepare_file_dialog(QFileDialog& dialog, const QString& title, int accept_mode,
                             int file_mode) const;
    /// A note in dialog of what saving composition would warn of, told again at each edit of
    /// the rows.
    QLabel* watch_save_warning(QDialog& dialog, std::vector<app::settings::Setting>& rows,
                               model::Composition* composition);
    /// The note of what saving composition with values would warn of, hidden when nothing.
    void show_save_warning(QLabel* note, model::Composition* composition,
                           const QVariantMap& values) const;
    /// Whether the user accepts writing to the file name the record now holds.
    bool confirm_overwrite() const;

    QWidget* parent;
    QStringList filters;
    io::Options options;
};

} // namespace kelvane::gui
