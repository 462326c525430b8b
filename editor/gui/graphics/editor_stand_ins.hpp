#pragma once

#include <unordered_map>
#include <vector>

#include <QGraphicsItem>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include "editor/core/model/visual_node.hpp"

namespace kelvane::gui::graphics {

/**
 * One scene item that draws the editors of many selected rectangles, ellipses, groups, layers,
 * images and pre-composition layers exactly as their own editor items would, without the
 * eight or twelve items and their connections each of those costs to make, keep and take
 * away. It holds no handles: the scene makes a node's real editor as soon as anything needs
 * more than its picture (a press on one of its handles, a tool asking for the editor).
 */
class EditorStandIns : public QGraphicsItem
{
public:
    EditorStandIns();

    /// Whether the node's editor is one that can be drawn here.
    static bool can_stand_for(model::VisualNode* node);

    bool contains(model::VisualNode* node) const;
    std::size_t size() const { return count; }
    void add(model::VisualNode* node);
    bool remove(model::VisualNode* node);
    void clear();
    /// The nodes, in the order they came.
    std::vector<model::VisualNode*> nodes() const;
    /// The nodes one of whose handles lies under a point of the scene, seen through a view.
    std::vector<model::VisualNode*> under(const QPointF& scene_point, const QTransform& view) const;

    /// The shapes may have moved or the set changed: the area is measured again when asked.
    void geometry_changed();

    /// How many markers, lines and boxes the last paint left out as later ones painted over
    /// every pixel of them; a node left out whole counts all it could draw.
    std::size_t left_out() const { return painted_over; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override { return {}; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    /// Draws every marker and box anew, as the editors' items would.
    void paint_anew(QPainter* painter, const QTransform& view, const QRegion& region,
                    const QStyleOptionGraphicsItem* option);
    /// Copies the markers from the pictures kept of them, leaving out what later ones cover.
    void paint_sprites(QPainter* painter, const QTransform& view, const QRegion& region,
                       const QStyleOptionGraphicsItem* option);

    /// Closes the gaps that nodes taken away left in the order.
    void compact();

    /// The place of a node taken away, kept in the table until the gaps are closed.
    static constexpr std::size_t taken_away = std::size_t(-1);
    std::vector<QPointer<model::VisualNode>> order;
    std::unordered_map<model::VisualNode*, std::size_t> places;
    /// The nodes whose places are not taken away, those destroyed meanwhile among them.
    std::size_t count = 0;
    std::size_t gaps = 0;
    mutable QRectF bounds;
    /// Scene units per screen pixel of the view the area was measured for: handles keep their
    /// size on screen, so the area reaches further as the view zooms out.
    mutable double bounds_per_pixel = 0;
    mutable bool bounds_dirty = true;
    std::size_t painted_over = 0;
    /// Context of the measure asked for from a paint, gone with the item.
    QObject remeasure;
};

} // namespace kelvane::gui::graphics
