#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QPoint>

namespace kelvane::model {
class AnimatableBase;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

/**
 * The draggable knob of every on-canvas editor: a marker of fixed screen size that turns a
 * mouse drag into positions in its parent's coordinates and leaves their meaning to its
 * owner. Item data key 1 holds its role, key 2 is free for the owner and key 3 lists the
 * animatable properties it drives.
 */
class MoveHandle : public QGraphicsObject
{
    Q_OBJECT

public:
    enum Direction
    {
        Horizontal,
        Vertical,
        DiagonalUp,
        DiagonalDown,
        Any,
        Rotate,
    };

    enum Shape
    {
        Square,
        Diamond,
        Circle,
        Cross,
        DiagonalCross,
        Invisible,
    };

    enum HandleRole
    {
        Generic = 1,
        Vertex = 2,
        Tangent = 3,
        GradientStop = 4,
        GradientHighlight = 5,
    };

    MoveHandle(QGraphicsItem* parent, Direction direction, Shape shape, double radius,
               bool dont_move, const QColor& color_rest = QColor(255, 255, 255),
               const QColor& color_highlighted = QColor(255, 255, 128),
               const QColor& color_selected = QColor(255, 255, 64),
               const QColor& color_border = QColor(0, 0, 0));
    ~MoveHandle() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void set_radius(double radius);
    void change_shape(Shape shape, double radius = 0);
    HandleRole role() const;
    void set_role(HandleRole role);
    void set_colors(const QColor& rest, const QColor& highlighted, const QColor& selected,
                    const QColor& border);
    void set_offset(const QPointF& offset);
    void set_associated_properties(const std::vector<model::AnimatableBase*>& properties);
    void set_associated_property(model::AnimatableBase* property);
    void clear_associated_properties();

    double radius() const;
    Shape handle_shape() const;
    Direction direction() const;
    QPointF offset() const;
    /// Where the pointer is in scene coordinates while the handle is pressed or dragged: an
    /// owner that measures around a point (a turn) needs the pointer, not the handle's place.
    QPointF pointer_scene_pos() const;

signals:
    void drag_starting(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void dragged(const QPointF& p, Qt::KeyboardModifiers modifiers);
    void dragged_x(double x, Qt::KeyboardModifiers modifiers);
    void dragged_y(double y, Qt::KeyboardModifiers modifiers);
    void drag_finished();
    void clicked(Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

/**
 * Draws a handle's marker of radius r centred on the painter's origin, as a handle at rest
 * or in any other state draws it; handles and the canvas's stand-ins for them share it.
 */
void paint_handle_marker(QPainter* painter, MoveHandle::Shape shape, double r, const QColor& fill,
                         const QColor& border);

/**
 * Draws a handle as its item does, the painter's origin at the handle's place: the line out to
 * the offset in the given colour, when there is an offset, then the marker there.
 */
void paint_handle(QPainter* painter, const QPointF& offset, const QColor& line,
                  MoveHandle::Shape shape, double r, const QColor& fill, const QColor& border);

/// Which pixels of a cached sprite its copy paints and which it paints opaque: a row of bits for
/// each row of pixels, the first pixel in the lowest bit of the first word.
struct SpriteMasks
{
    int words = 0;
    std::vector<std::uint64_t> painted;
    std::vector<std::uint64_t> opaque;
};

/**
 * A handle's marker, or the line out to it, as the copy of a picture kept for its look: the
 * picture, the device pixel its top-left corner lands on and the pixels the copy paints. The
 * copy is the same drawing as drawing the handle there, where the painter's copies are exact.
 */
struct HandleSprite
{
    const QImage* picture = nullptr;
    const SpriteMasks* masks = nullptr;
    QPoint corner;

    explicit operator bool() const { return picture; }
};

/**
 * While one lives, the pictures of the sprites found on its thread are kept, however much room
 * they take: sprites found meanwhile stay valid until the last one goes.
 */
class SpritesKept
{
public:
    SpritesKept();
    ~SpritesKept();
    SpritesKept(const SpritesKept&) = delete;
    SpritesKept& operator=(const SpritesKept&) = delete;
};

/// The sprite of a marker centred on a device point, none for a marker that is drawn anew.
/// Valid until the pictures kept are dropped to make room, which a SpritesKept holds off.
HandleSprite marker_sprite(const QPointF& device, MoveHandle::Shape shape, double r,
                           const QColor& fill, const QColor& border, bool antialiased);
/// The sprite of the line from a device point out to an offset marker, none for a line drawn anew.
HandleSprite offset_line_sprite(const QPointF& device, const QPointF& offset, const QColor& line,
                                bool antialiased);
/// The device pixels that the sprite of a marker centred on a device point can cover, found
/// without drawing it: its picture's whole rectangle, whatever place within a pixel it takes.
QRectF marker_sprite_area(const QPointF& device, double r);
/// The device pixels that the sprite of the line from a device point out to an offset can cover.
QRectF offset_line_sprite_area(const QPointF& device, const QPointF& offset);
/// Whether sprites copied through the painter are the drawings they keep: whole device pixels,
/// nothing faded, the usual blending, the raster engine.
bool sprites_are_exact(QPainter* painter);
/// Copies a sprite to its device pixels through a painter whose transformation only translates.
void draw_sprite(QPainter* painter, const HandleSprite& sprite);
/// Copies the part of a sprite inside a rectangle of its own pixels, as the whole copy paints
/// it there.
void draw_sprite_part(QPainter* painter, const HandleSprite& sprite, const QRect& part);

/// The handle colours every editor of the canvas uses.
namespace handle_colors {
inline QColor rest()
{
    return QColor(255, 255, 255);
}
inline QColor highlighted()
{
    return QColor(255, 255, 128);
}
inline QColor selected()
{
    return QColor(255, 255, 64);
}
inline QColor border()
{
    return QColor(0, 0, 0);
}
} // namespace handle_colors

} // namespace kelvane::gui::graphics
