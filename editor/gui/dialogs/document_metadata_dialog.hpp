#pragma once

#include <memory>

#include <QDialog>

class QAbstractButton;
class QTableWidgetItem;

namespace kelvane::model {
class Document;
} // namespace kelvane::model

namespace kelvane::gui {

/// Edits a document's info record and its custom name and value pairs; applied on OK only.
class DocumentMetadataDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DocumentMetadataDialog(model::Document* document, QWidget* parent = nullptr);
    ~DocumentMetadataDialog() override;

protected:
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void update_item(QTableWidgetItem* item);
    void button_clicked(QAbstractButton* button);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
