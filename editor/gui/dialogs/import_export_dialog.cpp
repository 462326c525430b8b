/*
 * Walks the user through one file operation: first a QFileDialog, then the settings dialog of the
 * format that was settled on. Both roads share the same steps: prepare_file_dialog sets the modes,
 * setup_file_dialog builds the filters, and show_file_dialog runs the dialog and turns its answer
 * into a file name, a directory and a format in options. The filters member ties the last two
 * together, since a format's filter sits at the same index as the format. A true result from
 * show_file_dialog guarantees a non-null options.format, which the calls after it dereference.
 */
#include "editor/gui/dialogs/import_export_dialog.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "editor/app/settings/settings.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::gui {

ImportExportDialog::ImportExportDialog(const io::Options& options, QWidget* parent)
    : parent(parent), options(options)
{}

// The reference points into this object, so copy the record if it must live longer. After a
// cancelled file dialog its format is null.
const io::Options& ImportExportDialog::io_options() const
{
    return options;
}

const QStringList& ImportExportDialog::name_filters() const
{
    return filters;
}

void ImportExportDialog::apply_native_option(QFileDialog& dialog) const
{
    // The Qt option is negative and the setting positive, hence the negation: native_dialog true
    // gives DontUseNativeDialog false.
    dialog.setOption(QFileDialog::DontUseNativeDialog,
                     !app::settings::get<bool>("open_save", "native_dialog"));
}

void ImportExportDialog::setup_file_dialog(QFileDialog& dialog,
                                           const std::vector<io::ImportExport*>& formats,
                                           io::ImportExport* selected, bool add_all)
{
    dialog.setDirectory(options.path.absolutePath());
    dialog.selectFile(options.filename);

    // Filters are pushed one per format, in the order of formats. show_file_dialog finds the
    // format by position, so skipping one or inserting before the end would select the wrong
    // format.
    filters.clear();
    QString all_extensions;
    for ( io::ImportExport* format : formats )
    {
        for ( const QString& extension : format->extensions() )
            all_extensions += "*." + extension + " ";
        filters.push_back(format->name_filter());
    }
    dialog.setNameFilters(filters);

    if ( add_all )
    {
        // Drops the space left behind the last pattern: "*.a *.b " becomes "*.a *.b".
        all_extensions.chop(1);
        QString all_files = QObject::tr("All files (%1)").arg(all_extensions);
        // Goes last, at index formats.size(). With three formats it is filter 3, outside the range
        // of formats, so show_file_dialog decides by file name instead.
        filters.push_back(all_files);
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(all_files);
    }
    else if ( selected )
    {
        dialog.selectNameFilter(selected->name_filter());
    }
}

bool ImportExportDialog::show_file_dialog(QFileDialog& dialog,
                                          const std::vector<io::ImportExport*>& formats,
                                          io::ImportExport::Direction direction)
{
    // Cleared only here because setup_file_dialog has by now used the previous format to preselect
    // its filter.
    options.format = nullptr;
    apply_native_option(dialog);

    if ( dialog.exec() == QDialog::Rejected )
        return false;

    QStringList selected = dialog.selectedFiles();
    if ( selected.isEmpty() )
        return false;
    options.filename = selected.front();
    options.path = dialog.directory();

    const auto& registry = io::IoRegistry::instance();
    qsizetype position = filters.indexOf(dialog.selectedNameFilter());
    if ( position >= 0 && position < qsizetype(formats.size()) )
        options.format = formats[position];
    else
        options.format = registry.from_filename(options.filename, direction);

    // A name typed with the extension of another format is written in that format: one
    // format's data under another's extension makes a file that nothing opens again.
    if ( direction == io::ImportExport::Export && options.format &&
         !options.format->can_handle_filename(options.filename, direction) )
    {
        // When no format claims the name, the one chosen through the filter stays.
        if ( io::ImportExport* by_name = registry.from_filename(options.filename, direction) )
            options.format = by_name;
    }

    return options.format != nullptr;
}

// The modes are plain ints because the header only forward declares QFileDialog and cannot name
// its nested enums. They are cast unchecked, so pass values of those enums.
void ImportExportDialog::prepare_file_dialog(QFileDialog& dialog, const QString& title,
                                             int accept_mode, int file_mode) const
{
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptMode(accept_mode));
    dialog.setFileMode(QFileDialog::FileMode(file_mode));
    apply_native_option(dialog);
}

bool ImportExportDialog::import_dialog()
{
    QFileDialog dialog(parent, QString(), options.path.absolutePath());
    prepare_file_dialog(dialog, QObject::tr("Open file"), QFileDialog::AcceptOpen,
                        QFileDialog::ExistingFile);
    const auto& importers = io::IoRegistry::instance().importers();
    setup_file_dialog(dialog, importers, options.format, true);

    if ( !show_file_dialog(dialog, importers, io::ImportExport::Import) )
        return false;

    return options_dialog(options.format->open_settings());
}

bool ImportExportDialog::confirm_overwrite() const
{
    QFileInfo file(options.filename);
    if ( !file.exists() )
        return true;

    QMessageBox box(QMessageBox::Question, QObject::tr("Overwrite File?"),
                    QObject::tr("The file \"%1\" already exists. Do you wish to overwrite it?")
                        .arg(file.baseName()),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool ImportExportDialog::export_dialog(model::Composition* composition)
{
    QFileDialog dialog(parent, QString(), options.path.absolutePath());
    prepare_file_dialog(dialog, QObject::tr("Save file"), QFileDialog::AcceptSave,
                        QFileDialog::AnyFile);
    const auto& exporters = io::IoRegistry::instance().exporters();
    setup_file_dialog(dialog, exporters, options.format, false);

    while ( true )
    {
        if ( !show_file_dialog(dialog, exporters, io::ImportExport::Export) )
            return false;

        if ( !io::ImportExport::complete_suffix(options.filename).isEmpty() )
            break;

        // A format without extensions has nothing to append: the name is taken as typed.
        QStringList extensions = options.format->extensions();
        if ( extensions.isEmpty() )
            break;

        // QFileDialog asks about overwriting the name as typed. With the suffix added, "clip"
        // becomes "clip.ext", which may be another existing file and needs its own question.
        // Answering No runs the same file dialog again.
        options.filename += "." + extensions.front();
        if ( confirm_overwrite() )
            break;
    }

    bool accepted = options_dialog(options.format->save_settings(composition), composition);
    // Written once the options dialog has closed, whatever its answer, and replaces an earlier
    // value. The composition must not be null.
    options.settings["default_time"] =
        QVariant::fromValue(composition->animation->last_frame.get());
    return accepted;
}

} // namespace kelvane::gui
