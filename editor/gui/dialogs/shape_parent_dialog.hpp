#pragma once

#include <memory>

#include <QDialog>

#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::gui {
namespace item_models {
class DocumentNodeModel;
} // namespace item_models

/// Picks the group, layer or composition whose shape list receives moved shapes.
class ShapeParentDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShapeParentDialog(item_models::DocumentNodeModel* model, QWidget* parent = nullptr);
    ~ShapeParentDialog() override;

    /// Runs the picker; the chosen shape list when accepted, null otherwise.
    model::ShapeListProperty* get_shape_parent();
    model::ShapeListProperty* shape_parent() const;

public Q_SLOTS:
    void select(const QModelIndex& index);
    void select_and_accept(const QModelIndex& index);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
