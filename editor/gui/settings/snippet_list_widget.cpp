/*
 * Shows the user's snippets in a list and turns button presses into work on the current row. The
 * row's name leads to the snippet's file, which is opened in the desktop's editor or read and sent
 * out. Nothing is run or reported here: code and warnings leave as signals for the owner to
 * handle.
 */
#include "editor/gui/settings/snippet_list_widget.hpp"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QUrl>

#include "editor/core/plugin/snippet.hpp"
#include "editor/gui/item_models/python_snippet_model.hpp"
#include "ui_snippet_list_widget.h"

namespace kelvane::gui {

class SnippetListWidget::Private : public Ui_SnippetListWidget
{
public:
    item_models::PythonSnippetModel model;

    /// The name of the current row; empty without one.
    QString current_name() const
    {
        QModelIndex index = list_view->currentIndex();
        // The row is checked against the model as well, so an index past the last row counts as no
        // selection.
        if ( !index.isValid() || index.row() >= model.rowCount() )
            return {};
        return model.index(index.row()).data(Qt::EditRole).toString();
    }

    bool has_name(const QString& name) const
    {
        for ( int row = 0; row < model.rowCount(); row++ )
            if ( model.index(row).data(Qt::EditRole).toString() == name )
                return true;
        return false;
    }
};

SnippetListWidget::SnippetListWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->setupUi(this);
    d->model.reload();
    d->list_view->setModel(&d->model);
}

SnippetListWidget::~SnippetListWidget() = default;

void SnippetListWidget::snippet_new()
{
    QString name_template = QObject::tr("New Snippet %1");
    // The first candidate has no number: an empty argument leaves "New Snippet " and trimming
    // removes the space. If "New Snippet" and "New Snippet 1" are taken, the loop ends with "New
    // Snippet 2".
    QString name = name_template.arg(QString()).trimmed();
    for ( int n = 1; d->has_name(name); n++ )
        name = name_template.arg(n);
    QModelIndex index = d->model.add_snippet(name);
    d->list_view->setCurrentIndex(index);
}

void SnippetListWidget::snippet_edit()
{
    QString name = d->current_name();
    if ( name.isEmpty() )
    {
        Q_EMIT warning(tr("Snippets need a name"), tr("Snippets"));
        return;
    }

    plugin::Snippet snippet(name);
    if ( !snippet.ensure_file_exists() )
        Q_EMIT warning(tr("Could not create snippet: `%1`").arg(snippet.filename()),
                       tr("Snippets"));
    QDesktopServices::openUrl(QUrl::fromLocalFile(snippet.filename()));
}

void SnippetListWidget::snippet_delete()
{
    QModelIndex index = d->list_view->currentIndex();
    if ( index.isValid() && index.row() < d->model.rowCount() )
        d->model.removeRows(index.row(), 1);
}

void SnippetListWidget::snippet_run()
{
    QString name = d->current_name();
    if ( name.isEmpty() )
        return;

    QFile file(plugin::Snippet(name).filename());
    QString code;
    // A file that cannot be opened leaves the code empty, so it is treated like an empty snippet
    // and no signal is sent.
    if ( file.open(QIODevice::ReadOnly | QIODevice::Text) )
        code = QString::fromUtf8(file.readAll());
    if ( !code.isEmpty() )
        Q_EMIT run_snippet(code);
}

void SnippetListWidget::snippet_reload()
{
    d->model.reload();
}

void SnippetListWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Sets the form's texts again in the new language; the snippet names come from the model and
    // are not affected.
    if ( event->type() == QEvent::LanguageChange )
        d->retranslateUi(this);
}

} // namespace kelvane::gui
