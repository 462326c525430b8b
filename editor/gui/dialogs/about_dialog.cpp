/*
 * Fills the about dialog with paths, library versions, file formats and credits, and opens or
 * copies what it shows. The constructor reads these once, except for the media library versions,
 * which wait until the dialog is shown or its system table is copied. The slots that open a path
 * take it back from the widgets, so the text shown is also the data they act on. After a language
 * change, values the constructor filled in are written back over the form's texts.
 */
#include "editor/gui/dialogs/about_dialog.hpp"

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QSysInfo>
#include <QUrl>

#include "editor/app/application.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/utils/gzip.hpp"
#include "editor/core/utils/tar.hpp"
#include "editor/core/utils/trace.hpp"
#include "ui_about_dialog.h"

namespace kelvane::gui {

namespace {

/// Half an average row beyond the rows themselves; nothing extra when there are no rows.
int half_average(int total, int rows)
{
    // Integer division twice: 65 over 3 rows gives 21, then 10. The test on rows also avoids
    // dividing by zero.
    return rows ? total / rows / 2 : 0;
}

void populate_io(QTableWidget* table, const std::vector<io::ImportExport*>& formats)
{
    for ( int column = 0; column < 3; column++ )
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The rows must exist before setItem is called, as it takes no item for a position outside the
    // table.
    table->setRowCount(int(formats.size()));
    int height = 0;
    for ( int row = 0; row < int(formats.size()); row++ )
    {
        table->setItem(row, 0, new QTableWidgetItem(formats[row]->name()));
        table->setItem(row, 1, new QTableWidgetItem(formats[row]->slug()));
        table->setItem(row, 2, new QTableWidgetItem(formats[row]->extensions().join(", ")));
        height += table->rowHeight(row);
    }
    table->setMinimumHeight(height + half_average(height, int(formats.size())) +
                            table->horizontalHeader()->height() +
                            table->horizontalScrollBar()->height());
}

/// The row of the system view that holds the media library versions.
constexpr int media_versions_row = 8;

/// The versions of the media libraries behind the video format, asked of the format itself:
/// the program loads them with that format only when it is needed.
QString media_library_versions()
{
    QString versions;
    // Calling by name needs no link to the video format's class, but the method must be known to
    // Qt's meta-object system under exactly this name. The direct connection runs it before
    // invokeMethod returns, as a return value requires. With no such format, or a failed call, the
    // string stays empty.
    if ( io::ImportExport* video = io::IoRegistry::instance().from_slug(QStringLiteral("video")) )
        QMetaObject::invokeMethod(video, "library_versions", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, versions));
    return versions;
}

void open_local(const QString& path)
{
    // fromLocalFile keeps a path such as C:/data from being taken for a URL whose scheme is C.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), d(std::make_unique<Ui::AboutDialog>())
{
    d->setupUi(this);
    auto* app = app::ApplicationCore::instance();

    int icon_size = d->label_icon->minimumWidth();
    d->label_icon->setPixmap(QGuiApplication::windowIcon().pixmap(icon_size, icon_size));
    d->label_title->setText(QGuiApplication::applicationDisplayName());
    d->label_version->setText(QCoreApplication::applicationVersion());

    // Without an application object the path fields and the data folder list keep what the form
    // gives them.
    if ( app )
    {
        d->line_settings->setText(app->data_file("settings.ini"));
        d->line_user_data->setText(app->writable_data_path({}));
        d->line_backup->setText(app->writable_data_path("backup/"));
        populate_view(d->view_data, app->data_paths_unchecked({}));
    }
    populate_view(d->view_icons, QIcon::themeSearchPaths());

    // Entry n goes to row n of the system table, so the order must match the form's row headers.
    // The empty entry must stay at media_versions_row: counted from 0, it is number 8.
    // QT_VERSION_STR is the Qt version compiled against, qVersion() the one running.
    const QStringList values = {
        QCoreApplication::applicationVersion(),
        QSysInfo::prettyProductName(),
        QSysInfo::kernelType() + " " + QSysInfo::kernelVersion(),
        QSysInfo::currentCpuArchitecture(),
        QStringLiteral(QT_VERSION_STR),
        QString::fromLatin1(qVersion()),
        utils::gzip::zlib_version(),
        utils::trace::Tracer::potrace_version(),
        QString(), // The media libraries: filled in when first shown.
        utils::tar::libarchive_version(),
    };
    d->view_system->verticalHeaderItem(0)->setText(QGuiApplication::applicationDisplayName());
    for ( int row = 0; row < int(values.size()); row++ )
        d->view_system->setItem(row, 0, new QTableWidgetItem(values[row]));

    populate_io(d->table_formats_input, io::IoRegistry::instance().importers());
    populate_io(d->table_formats_output, io::IoRegistry::instance().exporters());

    // An empty name, when no data folder has the file, would only make Qt complain.
    if ( QString path = app ? app->data_file("AUTHORS.md") : QString(); !path.isEmpty() )
    {
        QFile authors(path);
        // If the file cannot be opened, the form's own text stays in the credits.
        if ( authors.open(QIODevice::ReadOnly | QIODevice::Text) )
            d->credits->setText(QString::fromUtf8(authors.readAll()));
    }

    connect(d->toolButton, &QToolButton::clicked, this, &AboutDialog::open_user_data);
    connect(d->toolButton_2, &QToolButton::clicked, this, &AboutDialog::open_settings_file);
    connect(d->toolButton_3, &QToolButton::clicked, this, &AboutDialog::open_backup);
    connect(d->pushButton_2, &QPushButton::clicked, this, &AboutDialog::about_qt);
    connect(d->pushButton, &QPushButton::clicked, this, &AboutDialog::copy_system);
    connect(d->view_data, &QListWidget::doubleClicked, this, &AboutDialog::dir_open);
    connect(d->view_icons, &QListWidget::doubleClicked, this, &AboutDialog::dir_open);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::populate_view(QListWidget* list, const QStringList& paths)
{
    int height = 0;
    int rows = 0;
    for ( const QString& path : paths )
    {
        // Paths starting with :/ lie in Qt's embedded resources, which a file manager cannot open.
        if ( path.startsWith(":/") )
            continue;
        list->addItem(path);
        height += list->sizeHintForRow(list->count() - 1);
        rows++;
    }
    // Only the rows added here count: three of height 20 give 60 + 10 = 70.
    list->setMinimumHeight(height + half_average(height, rows));
}

void AboutDialog::open_user_data()
{
    open_local(d->line_user_data->text());
}

void AboutDialog::open_settings_file()
{
    open_local(d->line_settings->text());
}

void AboutDialog::open_backup()
{
    open_local(d->line_backup->text());
}

void AboutDialog::about_qt()
{
    QMessageBox::aboutQt(this, QString());
}

void AboutDialog::show_media_versions()
{
    QTableWidgetItem* item = d->view_system->item(media_versions_row, 0);
    // An empty cell means not asked yet, or asked without an answer, and the next call asks again;
    // a filled cell is left alone.
    if ( item && item->text().isEmpty() )
        item->setText(media_library_versions());
}

void AboutDialog::showEvent(QShowEvent* event)
{
    show_media_versions();
    QDialog::showEvent(event);
}

void AboutDialog::copy_system()
{
    // Asked here too, so the copied text does not depend on a show event having filled the cell.
    show_media_versions();
    QString text;
    for ( int row = 0; row < d->view_system->rowCount(); row++ )
    {
        // The header item is used without a test, so the form must give every row one; a missing
        // value cell only leaves the text after the colon empty.
        QString header = d->view_system->verticalHeaderItem(row)->text();
        QTableWidgetItem* value = d->view_system->item(row, 0);
        text += QStringLiteral("%1: %2\n").arg(header, value ? value->text() : QString());
    }
    QGuiApplication::clipboard()->setText(text);
}

void AboutDialog::dir_open(const QModelIndex& index)
{
    // For both lists, the display text of the index is the path that populate_view added.
    open_local(index.data().toString());
}

void AboutDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if ( event->type() != QEvent::LanguageChange )
        return;

    // The form's texts are translated again; what the constructor filled in stays.
    QString display_name = d->view_system->verticalHeaderItem(0)->text();
    // retranslateUi writes the form's strings over these labels, so their texts are read before it
    // and restored after it.
    QString title = d->label_title->text();
    QString version = d->label_version->text();
    QString credits = d->credits->text();
    bool credits_found = credits != QCoreApplication::translate("kelvane::gui::AboutDialog",
                                                                "Could not find AUTHORS.md");
    d->retranslateUi(this);
    d->view_system->verticalHeaderItem(0)->setText(display_name);
    d->label_title->setText(title);
    d->label_version->setText(version);
    if ( credits_found )
        d->credits->setText(credits);
}

} // namespace kelvane::gui
