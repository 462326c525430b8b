#pragma once

#include <map>
#include <set>

#include <QPointer>
#include <QTransform>

#include "editor/core/math/bezier/operations.hpp"
#include "editor/gui/graphics/bezier_item.hpp"
#include "editor/gui/graphics/point_item.hpp"
#include "editor/gui/tools/edit_tool.hpp"

class QMenu;
class QActionGroup;

namespace kelvane::model {
class Shape;
class Transform;
} // namespace kelvane::model

namespace kelvane::gui::graphics {
class MoveHandle;
} // namespace kelvane::gui::graphics

namespace kelvane::gui::tools {

class EditTool::Private
{
public:
    enum EditMode
    {
        Idle = 0,
        PendingClick = 1,
        RubberBand = 2,
        ForwardToScene = 3,
        PendingNodeClick = 4,
        DragNodes = 5,
        AddPoint = 6,
        MoldSegment = 7,
    };

    struct PathCache
    {
        QTransform transform;
        QTransform inverse;
    };

    struct Selection
    {
        struct SelectedBezier
        {
            graphics::BezierItem* item = nullptr;
            QTransform to_local;
            QPointF last_local;
        };

        explicit Selection(Private* owner) : owner(owner) {}

        void add_bezier_item(graphics::BezierItem* editor);
        void add_bezier_point_item(graphics::PointItem* point);
        void clear();
        void drag(const MouseEvent& event, bool commit);

        std::map<graphics::BezierItem*, SelectedBezier> items;
        QPointer<graphics::PointItem> pressed_point;
        QPointF drag_start;
        Private* owner;
    };

    explicit Private(EditTool* tool) : tool(tool) {}

    static math::bezier::ProjectResult reset_projection();
    void reset_hover();
    /// Erases an editor from both maps; called when the editor goes away.
    void follow_destruction(graphics::BezierItem* editor);
    /// The cache entry of an editor, made (identity) when missing.
    PathCache& cache_entry(graphics::BezierItem* editor);
    bool segment_test(const MouseEvent& event) const;
    void mold_bezier(const QPointF& scene_pos, bool commit);

    void press(const MouseEvent& event);
    void move_with_left(const MouseEvent& event);
    void hover(const MouseEvent& event);
    void release_left(const MouseEvent& event);
    void release_node_click(const MouseEvent& event);
    void release_rubber_band(const MouseEvent& event);

    // Node operations
    model::Document* selection_document() const;
    void delete_nodes_bezier(graphics::BezierItem* editor, bool dissolve);
    void delete_selection(bool dissolve);

    // Menus
    void context_menu(const MouseEvent& event);
    /// Fills the context menu for the handle under the mouse; false when there is none.
    bool fill_context_menu(QMenu& menu, const MouseEvent& event);
    void vertex_menu(QMenu& menu, graphics::PointItem* point, int role,
                     graphics::MoveHandle* handle);
    void node_type_action(QMenu* menu, QActionGroup* group, graphics::PointItem* point,
                          math::bezier::PointType type);
    void gradient_menu(QMenu& menu, graphics::MoveHandle* handle, QWidget* parent);

    // Editors for the selection
    void impl_extract_selection_recursive_item(graphics::DocumentScene* scene,
                                               model::VisualNode* node);
    void show_position_editor(graphics::DocumentScene* scene, model::VisualNode* node,
                              model::Transform* transform);
    void add_bezier_editor(graphics::BezierItem* editor);
    void refresh_cache_entry(graphics::BezierItem* editor);

    EditTool* tool;
    EditMode mode = Idle;
    QPointF rubber_start;
    QPointF rubber_end;
    QPointer<model::Shape> hover_shape;
    Selection selection{this};
    std::map<graphics::BezierItem*, PathCache> path_cache;
    math::bezier::ProjectResult projection = reset_projection();
    math::bezier::Point insert_preview;
    QPointer<graphics::BezierItem> highlighted_bezier;
    math::bezier::BezierSegment mold_segment;
    Qt::CursorShape cursor_shape = Qt::ArrowCursor;
};

/// Where the node editor draws its path: the placement of the path for a shape, the parent's
/// coordinates of the node for a motion path (whose points are positions in that space).
QTransform editor_placement(const graphics::BezierItem* editor);

} // namespace kelvane::gui::tools
