#pragma once

#include <memory>
#include <vector>

#include <QGraphicsScene>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui {

namespace tools {
class Tool;
} // namespace tools

namespace graphics {

class DocumentNodeGraphicsItem;

/**
 * The scene the canvas shows: one composition mirrored as a tree of node items that follows
 * every structural change, the canvas selection, the on-canvas editors the active tool asks
 * for, the tiled background and the composition's frame, and hit tests by node.
 */
class DocumentScene : public QGraphicsScene
{
    Q_OBJECT

public:
    enum SelectMode
    {
        Replace = 0,
        Append = 1,
        Toggle = 2,
        Remove = 3,
    };

    DocumentScene();
    ~DocumentScene() override;

    model::Document* document() const;
    void set_document(model::Document* doc);
    model::Composition* composition() const;
    void set_composition(model::Composition* comp);
    void set_active_tool(tools::Tool* tool);
    tools::Tool* active_tool() const;

    void user_select(const std::vector<model::VisualNode*>& nodes, SelectMode mode);
    void add_selection(model::VisualNode* node);
    void remove_selection(model::VisualNode* node);
    void toggle_selection(model::VisualNode* node);
    void clear_selection();
    const std::vector<model::VisualNode*>& selection() const;
    bool is_selected(model::VisualNode* node) const;
    bool is_descendant_of_selection(model::VisualNode* node) const;
    std::vector<model::VisualNode*> cleaned_selection() const;

    void show_editors(model::VisualNode* node);
    void show_custom_editor(model::VisualNode* node, std::unique_ptr<QGraphicsItem> editor);
    void hide_editors(model::VisualNode* node, bool recursive, bool if_not_selected);
    bool has_editors(model::VisualNode* node) const;
    QGraphicsItem* get_editor(model::VisualNode* node) const;
    /// Makes the editor items of the shapes whose handles lie under a point, seen through a
    /// view, for the mouse press that is about to reach them.
    void make_editors_at(const QPointF& scene_point, const QTransform& view);

    DocumentNodeGraphicsItem* item_from_node(model::VisualNode* node) const;
    model::VisualNode* item_to_node(const QGraphicsItem* item) const;

    std::vector<DocumentNodeGraphicsItem*> nodes(const QPointF& point,
                                                 const QTransform& device_transform) const;
    std::vector<DocumentNodeGraphicsItem*> nodes(const QPainterPath& path,
                                                 const QTransform& device_transform,
                                                 Qt::ItemSelectionMode mode) const;
    std::vector<DocumentNodeGraphicsItem*> nodes(const QPolygonF& polygon,
                                                 const QTransform& device_transform,
                                                 Qt::ItemSelectionMode mode) const;

    void debug() const;

signals:
    void node_user_selected(const std::vector<model::VisualNode*>& selected,
                            const std::vector<model::VisualNode*>& deselected);
    void document_changed(model::Document* new_doc, model::Document* old_doc);
    void drawing_background(QPainter* painter, const QRectF& rect);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private slots:
    void connect_node(model::DocumentNode* node);
    void disconnect_node(model::DocumentNode* node);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace graphics
} // namespace kelvane::gui
