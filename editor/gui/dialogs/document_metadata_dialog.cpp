/*
 * Copies a document's metadata into form controls, lets the user edit the copy, and writes it back
 * when the accepting button is clicked. The custom pairs live in a two-column table whose last row
 * is a blank one for new entries; update_item keeps that row in place and table_metadata leaves it
 * out. The document pointer is not owned and must stay valid while the dialog is in use.
 */
#include "editor/gui/dialogs/document_metadata_dialog.hpp"

#include <QEvent>

#include "editor/core/model/document/document.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_document_metadata_dialog.h"

namespace kelvane::gui {

class DocumentMetadataDialog::Private
{
public:
    // Both cells must exist before the row is read, since table_metadata and update_item use the
    // items without a null check. The row itself has to be there already, because setItem does not
    // add one.
    void set_blank_row(int row)
    {
        ui.table_widget->setItem(row, 0, new QTableWidgetItem(QString()));
        auto* value = new QTableWidgetItem();
        value->setData(Qt::EditRole, QString(""));
        ui.table_widget->setItem(row, 1, value);
    }

    // Rows without a name are dropped, and of two rows with the same name the lower one wins.
    QVariantMap table_metadata() const
    {
        QVariantMap metadata;
        for ( int row = 0; row < ui.table_widget->rowCount() - 1; row++ )
        {
            QString key = ui.table_widget->item(row, 0)->text();
            if ( key.isEmpty() )
                continue;
            metadata[key] = ui.table_widget->item(row, 1)->data(Qt::EditRole);
        }
        return metadata;
    }

    Ui::DocumentMetadataDialog ui;
    model::Document* document = nullptr;
};

DocumentMetadataDialog::DocumentMetadataDialog(model::Document* document, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    d->document = document;

    const QVariantMap& metadata = document->metadata();
    d->ui.table_widget->setRowCount(metadata.size() + 1);
    int row = 0;
    for ( auto it = metadata.begin(); it != metadata.end(); ++it, ++row )
    {
        d->ui.table_widget->setItem(row, 0, new QTableWidgetItem(it.key()));
        auto* value = new QTableWidgetItem();
        // Stored as the original variant and not as text, so an untouched number keeps its type
        // and the comparison in button_clicked sees no change.
        value->setData(Qt::EditRole, *it);
        d->ui.table_widget->setItem(row, 1, value);
    }

    const auto& info = document->info();
    d->ui.edit_author->setText(info.author);
    d->ui.edit_description->setText(info.description);
    d->ui.edit_keywords->setPlainText(info.keywords.join("\n"));

    d->set_blank_row(row);

    // Connected only after the table is filled; setItem also emits itemChanged, and update_item
    // would otherwise add or remove rows during the filling.
    connect(d->ui.table_widget, &QTableWidget::itemChanged, this,
            &DocumentMetadataDialog::update_item);
    connect(d->ui.button_box, &QDialogButtonBox::clicked, this,
            &DocumentMetadataDialog::button_clicked);
}

DocumentMetadataDialog::~DocumentMetadataDialog() = default;

void DocumentMetadataDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

void DocumentMetadataDialog::update_item(QTableWidgetItem* item)
{
    int last = d->ui.table_widget->rowCount() - 1;
    if ( item->row() != last )
    {
        // Clearing a name deletes the whole pair, while an empty value is kept.
        if ( item->column() == 0 && item->text().isEmpty() )
            d->ui.table_widget->removeRow(item->row());
        return;
    }

    // Text in either cell of the last row turns it into a real entry, so a new blank row goes
    // below it. With three rows, typing in row 2 adds row 3.
    if ( !item->text().isEmpty() )
    {
        d->ui.table_widget->insertRow(last + 1);
        d->set_blank_row(last + 1);
    }
}

void DocumentMetadataDialog::button_clicked(QAbstractButton* button)
{
    if ( d->ui.button_box->buttonRole(button) != QDialogButtonBox::AcceptRole )
    {
        reject();
        return;
    }

    QVariantMap metadata = d->table_metadata();
    auto& info = d->document->info();
    QStringList keywords = d->ui.edit_keywords->toPlainText().split("\n");
    // Compared before the writes below, after which both sides would be equal.
    bool changed = metadata != d->document->metadata() ||
                   info.author != d->ui.edit_author->text() ||
                   info.description != d->ui.edit_description->text() || info.keywords != keywords;

    d->document->set_metadata(metadata);
    info.author = d->ui.edit_author->text();
    info.description = d->ui.edit_description->text();
    info.keywords = keywords;

    // The edits go around the undo stack, so it would still call the document unchanged and
    // closing without saving would lose them without a prompt.
    if ( changed )
        d->document->undo_stack().resetClean();

    accept();
}

} // namespace kelvane::gui
