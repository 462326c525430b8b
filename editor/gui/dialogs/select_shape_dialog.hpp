#pragma once

#include <memory>

#include <QDialog>

namespace kelvane::model {
class Shape;
} // namespace kelvane::model

namespace kelvane::gui {
namespace item_models {
class DocumentNodeModel;
} // namespace item_models

/// Picks one shape (path, rectangle, ellipse or star) of the document tree.
class SelectShapeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectShapeDialog(item_models::DocumentNodeModel* model, QWidget* parent = nullptr);
    ~SelectShapeDialog() override;

    model::Shape* shape() const;
    /// Preselects shape; a shape the tree does not hold leaves the choice as it was.
    void set_shape(model::Shape* shape);

public Q_SLOTS:
    void select(const QModelIndex& index);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
