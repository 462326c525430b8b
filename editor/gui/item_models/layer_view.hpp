#pragma once

#include <memory>
#include <vector>

#include <QTreeView>

#include "editor/core/model/visual_node.hpp"

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui {

namespace item_models {
class DocumentModelBase;
} // namespace item_models

/**
 * The layers dock's tree: the current composition's layers through a composition filter,
 * selection and current node reported as nodes, eye and lock icons toggled by a click and
 * the context menu asked for on right release.
 */
class LayerView : public QTreeView
{
    Q_OBJECT

public:
    explicit LayerView(QWidget* parent = nullptr);
    ~LayerView() override;

    void set_base_model(item_models::DocumentModelBase* model);
    item_models::DocumentModelBase* base_model() const;
    void set_composition(model::Composition* composition);

    model::VisualNode* node(const QModelIndex& view_index) const;
    model::VisualNode* current_node() const;
    void set_current_node(model::DocumentNode* node);
    void replace_selection(model::VisualNode* node);
    void update_selection(const std::vector<model::VisualNode*>& selected,
                          const std::vector<model::VisualNode*>& deselected);

public slots:
    /// Selects every row shown, as the tree does, without walking the rows one by one.
    void selectAll() override;

signals:
    void current_node_changed(kelvane::model::VisualNode* node);
    void selection_changed(const std::vector<kelvane::model::VisualNode*>& selected,
                           const std::vector<kelvane::model::VisualNode*>& deselected);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
