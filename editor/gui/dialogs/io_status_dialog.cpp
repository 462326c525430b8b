/*
 * Follows one run of an io::ImportExport through its signals and shows the outcome. A run starts
 * with reset, which clears the widgets and connects the format; messages and progress then update
 * the form until _on_completed records the end and disconnects. The flags in Private carry the
 * state between these calls: got_errors decides whether a successful run stays on screen, and
 * finished decides whether closing may delete the dialog. finish_failed covers runs that stop
 * without a completion signal.
 */
#include "editor/gui/dialogs/io_status_dialog.hpp"

#include <QCloseEvent>
#include <QCoreApplication>

#include "editor/core/io/base.hpp"
#include "ui_io_status_dialog.h"

namespace kelvane::gui {

class IoStatusDialog::Private
{
public:
    void show_icon(const QIcon& icon) { ui.icon_label->setPixmap(icon.pixmap(64)); }

    static QIcon severity_icon(app::log::Severity severity)
    {
        switch ( severity )
        {
            case app::log::Info:
                return QIcon::fromTheme("data-information");
            case app::log::Warning:
                return QIcon::fromTheme("data-warning");
            case app::log::Error:
                return QIcon::fromTheme("data-error");
        }
        // Reached for a severity outside the three cases; the list entry then has no icon.
        return {};
    }

    Ui::IoStatusDialog ui;
    bool delete_on_close = false;
    QIcon icon;
    // Set by a message of any severity, Info included, and cleared by reset.
    bool got_errors = false;
    bool finished = false;
    // Not owned. The format must stay alive until it is disconnected, by completion, by the next
    // reset or explicitly.
    io::ImportExport* ie = nullptr;
};

IoStatusDialog::IoStatusDialog(const QIcon& icon, const QString& title, bool delete_on_close,
                               QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    // Queued connections copy their arguments through the meta-type system, so Severity must be
    // registered before a worker thread's message signal can be delivered.
    qRegisterMetaType<app::log::Severity>();
    d->ui.setupUi(this);
    setWindowTitle(title);
    setWindowIcon(icon);
    d->icon = icon;
    d->delete_on_close = delete_on_close;
}

IoStatusDialog::~IoStatusDialog() = default;

void IoStatusDialog::reset(io::ImportExport* format, const QString& text)
{
    // Comes before d->ie is replaced; otherwise signals of the previous format would still reach
    // this dialog and mix into the new run.
    disconnect_import_export();

    d->ui.progress_bar->show();
    d->ui.progress_bar->setValue(0);
    // With a minimum of 0 as well, the bar shows a busy indicator until the format announces a
    // maximum.
    d->ui.progress_bar->setMaximum(0);
    d->ui.list_widget->clear();
    d->ui.button_box->setEnabled(false);
    d->ui.group_box->hide();
    d->ui.label->setText(text);
    d->finished = false;
    d->show_icon(d->icon);

    d->ie = format;
    d->got_errors = false;
    if ( format )
    {
        connect(format, &io::ImportExport::message, this, &IoStatusDialog::_on_error);
        connect(format, &io::ImportExport::progress, this, &IoStatusDialog::_on_progress);
        connect(format, &io::ImportExport::progress_max_changed, this,
                &IoStatusDialog::_on_progress_max_changed);
        connect(format, &io::ImportExport::completed, this, &IoStatusDialog::_on_completed);
    }
}

void IoStatusDialog::disconnect_import_export()
{
    if ( d->ie )
        disconnect(d->ie, nullptr, this, nullptr);
    d->ie = nullptr;
}

bool IoStatusDialog::has_errors() const
{
    return d->got_errors;
}

void IoStatusDialog::_on_error(const QString& message, app::log::Severity severity)
{
    d->ui.group_box->show();
    d->ui.list_widget->addItem(new QListWidgetItem(Private::severity_icon(severity), message));
    d->got_errors = true;
    show();
}

void IoStatusDialog::_on_progress(int value)
{
    d->ui.progress_bar->setValue(value);
}

void IoStatusDialog::_on_progress_max_changed(int max)
{
    d->ui.progress_bar->setMaximum(max);
    show();
}

void IoStatusDialog::_on_completed(bool success)
{
    d->finished = true;
    if ( success )
    {
        // A success without messages leaves nothing to read, so the dialog disappears; otherwise
        // it stays up with the list.
        if ( d->got_errors )
            show();
        else
            hide();
        d->ui.progress_bar->hide();
        d->ui.button_box->setEnabled(true);
        d->show_icon(QIcon::fromTheme("dialog-warning"));
    }
    else
    {
        show();
        d->ui.progress_bar->hide();
        d->ui.button_box->setEnabled(true);
        d->show_icon(QIcon::fromTheme("dialog-error"));
        d->ui.group_box->show();
        d->ui.list_widget->addItem(
            new QListWidgetItem(QIcon::fromTheme("data-error"), tr("Operation Failed")));
    }

    // A dialog hidden here gets no close event later, so it must be deleted now; a visible one is
    // left to closeEvent. deleteLater waits for the event loop, so the members used below still
    // exist.
    if ( d->delete_on_close && !isVisible() )
        deleteLater();

    disconnect_import_export();
}

void IoStatusDialog::finish_failed()
{
    // Delivers the slot calls still queued from a worker thread, so that their messages appear and
    // a pending completion can set finished before it is tested. Must run on the dialog's own
    // thread.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if ( !d->finished )
        _on_completed(false);
}

// Changes only the contents and leaves it to the caller to show the dialog.
void IoStatusDialog::show_errors(const QString& clean_text, const QString& problem_text)
{
    d->ui.progress_bar->hide();
    d->ui.button_box->setEnabled(true);
    if ( d->got_errors )
    {
        d->ui.group_box->show();
        d->show_icon(QIcon::fromTheme("dialog-error"));
        d->ui.label->setText(problem_text);
    }
    else
    {
        d->show_icon(QIcon::fromTheme("dialog-positive"));
        d->ui.label->setText(clean_text);
    }
}

void IoStatusDialog::closeEvent(QCloseEvent* event)
{
    // Closing in the middle of a run only hides the dialog, because the format is still connected
    // and will report to it.
    if ( d->finished && d->delete_on_close )
        deleteLater();
    QDialog::closeEvent(event);
}

void IoStatusDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The window title and the label text were handed in by callers, so this class can translate
    // only the group box title again.
    if ( event->type() == QEvent::LanguageChange )
        d->ui.group_box->setTitle(
            QCoreApplication::translate("kelvane::gui::IoStatusDialog", "Issues"));
}

} // namespace kelvane::gui
