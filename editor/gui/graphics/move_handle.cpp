#include "move_handle.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "editor/core/model/animation/animatable.hpp"

namespace kelvane::gui::graphics {

class MoveHandle::Private
{
public:
    Direction direction;
    Shape shape;
    double radius;
    bool dont_move;
    QColor color_rest;
    QColor color_highlighted;
    QColor color_selected;
    QColor color_border;
    bool dragging = false;
    QPointF offset;
    QPointF drag_reference;
};

namespace {

Qt::CursorShape cursor_for(MoveHandle::Direction direction)
{
    switch ( direction )
    {
        case MoveHandle::Horizontal:
            return Qt::SizeHorCursor;
        case MoveHandle::Vertical:
            return Qt::SizeVerCursor;
        case MoveHandle::DiagonalUp:
            return Qt::SizeBDiagCursor;
        case MoveHandle::DiagonalDown:
            return Qt::SizeFDiagCursor;
        default:
            return Qt::SizeAllCursor;
    }
}

QPen outline_pen(const QColor& color)
{
    return QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

namespace {

void paint_marker_directly(QPainter* painter, MoveHandle::Shape shape, double r, const QColor& fill,
                           const QColor& border)
{
    painter->setPen(outline_pen(border));
    painter->setBrush(fill);

    if ( shape == MoveHandle::Diamond || shape == MoveHandle::DiagonalCross )
    {
        painter->rotate(45);
        r /= 1.4142135623730951;
    }

    const QRectF box(-r, -r, 2 * r, 2 * r);
    switch ( shape )
    {
        case MoveHandle::Square:
        case MoveHandle::Diamond:
            painter->drawRect(box);
            break;
        case MoveHandle::Circle:
            painter->drawEllipse(box);
            break;
        case MoveHandle::Cross:
        case MoveHandle::DiagonalCross:
        {
            const double q = r / 4;
            const QPointF corners[] = {
                {-r, -q}, {-q, -q}, {-q, -r}, {q, -r}, {q, -q}, {r, -q},
                {r, q},   {q, q},   {q, r},   {-q, r}, {-q, q}, {-r, q},
            };
            painter->drawPolygon(corners, 12, Qt::OddEvenFill);
            break;
        }
        default:
            break;
    }
}

/// A look kept in pictures: a marker's, or a line's out to a marker, whatever its place.
struct PictureLook
{
    /// A marker's shape, or -1 for a line out to the offset.
    int shape;
    double radius;
    QRgb fill;
    QRgb border;
    double offset_x;
    double offset_y;
    bool antialiased;
    bool operator==(const PictureLook& other) const = default;
};

constexpr int phases = 64;
constexpr qsizetype max_picture_bytes = qsizetype(64) << 20;

/**
 * The pictures of one look, one for each place of its origin within a pixel, in the 64ths of a
 * pixel that the rasterizer itself works in: a strip of cells across for each 64th down, each
 * cell drawn when first asked for. Found by place, not by a key, and made by the strip: a paint
 * of thousands of markers asks for thousands of them.
 */
struct LookPictures
{
    PictureLook look;
    /// A cell's reach from the origin, in whole pixels.
    QRect reach;
    QImage strips[phases];
    std::uint64_t drawn[phases] = {};
    /// The drawn cells, each an image over its part of the strip: copied whole, a picture
    /// takes the painter's plain blend, where a part of an image would take its slower fill.
    QImage cells[phases][phases];
    /// The pixels each drawn cell paints, and paints opaque.
    SpriteMasks masks[phases][phases];
};

/// The pixels of a picture that are not transparent, and those that are opaque.
void measure_pixels(const QImage& picture, SpriteMasks& masks)
{
    const int width = picture.width(), height = picture.height();
    masks.words = (width + 63) / 64;
    masks.painted.assign(std::size_t(masks.words) * height, 0);
    masks.opaque.assign(std::size_t(masks.words) * height, 0);
    for ( int y = 0; y < height; y++ )
    {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        std::uint64_t* painted = masks.painted.data() + std::size_t(y) * masks.words;
        std::uint64_t* opaque = masks.opaque.data() + std::size_t(y) * masks.words;
        for ( int x = 0; x < width; x++ )
        {
            const std::uint64_t bit = std::uint64_t(1) << (x % 64);
            if ( line[x] )
                painted[x / 64] |= bit;
            if ( qAlpha(line[x]) == 255 )
                opaque[x / 64] |= bit;
        }
    }
}

/// A strip of a look's cells, transparent: zeroed memory, which is made as it is first drawn on.
QImage transparent_strip(const QRect& reach)
{
    const int width = reach.width() * phases;
    const qsizetype bytes_per_line = qsizetype(width) * 4;
    void* pixels = std::calloc(std::size_t(bytes_per_line) * reach.height(), 1);
    if ( !pixels )
        return {};
    return QImage(static_cast<uchar*>(pixels), width, reach.height(), bytes_per_line,
                  QImage::Format_ARGB32_Premultiplied, std::free, pixels);
}

/// How many holds keep the pictures of this thread from being dropped.
thread_local int picture_holds = 0;

struct KeptPictures
{
    std::vector<std::unique_ptr<LookPictures>> looks;
    qsizetype bytes = 0;

    LookPictures& of(const PictureLook& look, const QRect& reach)
    {
        // Every phase of every look the editors draw fits (the transform editor alone has
        // five markers, its anchor's the largest, and two lines), so a paint of thousands of
        // them draws each once; anything beyond that starts afresh, once no sprite found
        // under a hold may still be copied.
        if ( bytes >= max_picture_bytes && picture_holds == 0 )
        {
            looks.clear();
            bytes = 0;
        }
        for ( const auto& kept : looks )
            if ( kept->look == look && kept->reach == reach )
                return *kept;
        auto kept = std::make_unique<LookPictures>();
        kept->look = look;
        kept->reach = reach;
        looks.push_back(std::move(kept));
        return *looks.back();
    }

    /// The picture of a place within a pixel, drawn if it is not yet.
    template <class Draw>
    const QImage& cell(LookPictures& kept, int phase_x, int phase_y, const Draw& draw)
    {
        QImage& cell = kept.cells[phase_y][phase_x];
        if ( kept.drawn[phase_y] & (std::uint64_t(1) << phase_x) )
            return cell;
        const QRect& reach = kept.reach;
        QImage& strip = kept.strips[phase_y];
        if ( strip.isNull() )
        {
            strip = transparent_strip(reach);
            if ( strip.isNull() )
                return cell;
            bytes += strip.sizeInBytes();
        }
        QPainter painter(&strip);
        // Nothing spills into the next cell, as nothing would past a picture of its own.
        painter.setClipRect(QRect(phase_x * reach.width(), 0, reach.width(), reach.height()));
        painter.setRenderHint(QPainter::Antialiasing, kept.look.antialiased);
        painter.translate(phase_x * reach.width() - reach.left() + double(phase_x) / phases,
                          -reach.top() + double(phase_y) / phases);
        draw(&painter);
        painter.end();
        const uchar* pixels = strip.constBits() + qsizetype(phase_x) * reach.width() * 4;
        cell = QImage(pixels, reach.width(), reach.height(), strip.bytesPerLine(),
                      QImage::Format_ARGB32_Premultiplied);
        measure_pixels(cell, kept.masks[phase_y][phase_x]);
        kept.drawn[phase_y] |= std::uint64_t(1) << phase_x;
        return cell;
    }
};

/**
 * The cached sprite of a look, for what draw draws about an origin at a device point reaching
 * no further than reach: the cell for the origin's place within a pixel, drawn if it is not yet.
 */
template <class Draw>
HandleSprite kept_sprite(const QPointF& origin, const PictureLook& look, const QRect& reach,
                         const Draw& draw)
{
    // Far off any device, or nowhere at all: drawn anew, not placed by whole pixels.
    constexpr double farthest = 1 << 30;
    if ( !(std::abs(origin.x()) < farthest && std::abs(origin.y()) < farthest) )
        return {};
    double whole_x = std::floor(origin.x());
    double whole_y = std::floor(origin.y());
    int phase_x = int(std::lround((origin.x() - whole_x) * phases));
    int phase_y = int(std::lround((origin.y() - whole_y) * phases));
    if ( phase_x == phases )
    {
        phase_x = 0;
        whole_x += 1;
    }
    if ( phase_y == phases )
    {
        phase_y = 0;
        whole_y += 1;
    }

    thread_local KeptPictures pictures;
    LookPictures& kept = pictures.of(look, reach);
    const QImage& picture = pictures.cell(kept, phase_x, phase_y, draw);
    if ( picture.isNull() )
        return {};
    // The top-left corner lands on a whole device pixel, so the copy is a plain blend.
    return {&picture, &kept.masks[phase_y][phase_x],
            QPoint(int(whole_x) + reach.left(), int(whole_y) + reach.top())};
}

/**
 * Draws what draw draws about the painter's origin, reaching no further than reach, as a copy
 * of a picture kept for the look and the origin's place within a pixel.
 */
template <class Draw>
void copy_kept_picture(QPainter* painter, PictureLook look, const QRect& reach, const Draw& draw)
{
    look.antialiased = painter->testRenderHint(QPainter::Antialiasing);
    const HandleSprite sprite =
        kept_sprite(painter->deviceTransform().map(QPointF(0, 0)), look, reach, draw);
    if ( sprite )
        draw_sprite(painter, sprite);
    else
        draw(painter);
}

void paint_offset_line_directly(QPainter* painter, const QPointF& offset, const QColor& line)
{
    painter->setPen(outline_pen(line));
    painter->drawLine(offset, QPointF(0, 0));
}

/// Whether a line out to a marker runs along a screen axis, as every unturned node's do: those
/// take a few looks, which a canvas of thousands repeats, where turned ones take one each.
bool along_an_axis(const QPointF& offset)
{
    return offset.x() == 0 || offset.y() == 0;
}

/// The pen's half width and square caps, and a pixel of antialiasing, around a line out to an
/// offset.
QRect offset_line_reach(const QPointF& offset)
{
    const QRectF span = QRectF(QPointF(0, 0), offset).normalized();
    return QRect(QPoint(int(std::floor(span.left())) - 2, int(std::floor(span.top())) - 2),
                 QPoint(int(std::ceil(span.right())) + 2, int(std::ceil(span.bottom())) + 2));
}

PictureLook offset_line_look(const QPointF& offset, const QColor& line)
{
    return {-1, 0, line.rgba(), 0, offset.x(), offset.y(), false};
}

/// Draws the line from the painter's origin out to an offset marker.
void paint_offset_line(QPainter* painter, const QPointF& offset, const QColor& line)
{
    if ( !sprites_are_exact(painter) || !along_an_axis(offset) )
    {
        paint_offset_line_directly(painter, offset, line);
        return;
    }
    copy_kept_picture(painter, offset_line_look(offset, line), offset_line_reach(offset),
                      [&](QPainter* p) { paint_offset_line_directly(p, offset, line); });
}

/// Whether a marker of a radius is drawn as a copy of a picture where copies are exact.
bool marker_kept(double r)
{
    return r > 0 && r <= 64;
}

/// The extent of a marker's picture about its centre: its radius, half its pen and a pixel of
/// antialiasing, rounded out.
QRect marker_reach(double r)
{
    const int extent = int(std::ceil(r)) + 2;
    return QRect(-extent, -extent, 2 * extent + 1, 2 * extent + 1);
}

} // namespace

void paint_handle_marker(QPainter* painter, MoveHandle::Shape shape, double r, const QColor& fill,
                         const QColor& border)
{
    // A canvas with thousands of handles spends its paint drawing the same few markers: each
    // is drawn once into a picture and copied from then on, where a copy is the same drawing.
    if ( !sprites_are_exact(painter) || !marker_kept(r) )
    {
        paint_marker_directly(painter, shape, r, fill, border);
        return;
    }
    const PictureLook look{int(shape), r, fill.rgba(), border.rgba(), 0, 0, false};
    copy_kept_picture(painter, look, marker_reach(r),
                      [&](QPainter* p) { paint_marker_directly(p, shape, r, fill, border); });
}

HandleSprite marker_sprite(const QPointF& device, MoveHandle::Shape shape, double r,
                           const QColor& fill, const QColor& border, bool antialiased)
{
    if ( !marker_kept(r) )
        return {};
    const PictureLook look{int(shape), r, fill.rgba(), border.rgba(), 0, 0, antialiased};
    return kept_sprite(device, look, marker_reach(r),
                       [&](QPainter* p) { paint_marker_directly(p, shape, r, fill, border); });
}

HandleSprite offset_line_sprite(const QPointF& device, const QPointF& offset, const QColor& line,
                                bool antialiased)
{
    if ( !along_an_axis(offset) )
        return {};
    PictureLook look = offset_line_look(offset, line);
    look.antialiased = antialiased;
    return kept_sprite(device, look, offset_line_reach(offset),
                       [&](QPainter* p) { paint_offset_line_directly(p, offset, line); });
}

namespace {

/// The pixels a sprite of a reach can cover with its origin at a device point: its corner goes
/// to the origin's whole pixel or the next one, as the place within the pixel rounds.
QRectF sprite_area(const QPointF& origin, const QRect& reach)
{
    return QRectF(std::floor(origin.x()) + reach.left(), std::floor(origin.y()) + reach.top(),
                  reach.width() + 1, reach.height() + 1);
}

} // namespace

QRectF marker_sprite_area(const QPointF& device, double r)
{
    return sprite_area(device, marker_reach(r));
}

QRectF offset_line_sprite_area(const QPointF& device, const QPointF& offset)
{
    return sprite_area(device, offset_line_reach(offset));
}

SpritesKept::SpritesKept()
{
    picture_holds++;
}

SpritesKept::~SpritesKept()
{
    picture_holds--;
}

bool sprites_are_exact(QPainter* painter)
{
    return painter->deviceTransform().type() <= QTransform::TxTranslate &&
           painter->opacity() == 1 &&
           painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
}

void draw_sprite(QPainter* painter, const HandleSprite& sprite)
{
    const QTransform device = painter->deviceTransform();
    painter->drawImage(QPointF(sprite.corner.x() - device.dx(), sprite.corner.y() - device.dy()),
                       *sprite.picture);
}

void draw_sprite_part(QPainter* painter, const HandleSprite& sprite, const QRect& part)
{
    const QImage& picture = *sprite.picture;
    const QRect inside = part & picture.rect();
    if ( inside == picture.rect() )
        return draw_sprite(painter, sprite);
    if ( inside.isEmpty() )
        return;
    // The part's own picture over the same pixels: copied whole, it takes the plain blend.
    const QImage piece(picture.constBits() + qsizetype(inside.y()) * picture.bytesPerLine() +
                           qsizetype(inside.x()) * (picture.depth() / 8),
                       inside.width(), inside.height(), picture.bytesPerLine(), picture.format());
    const QTransform device = painter->deviceTransform();
    painter->drawImage(QPointF(sprite.corner.x() + inside.x() - device.dx(),
                               sprite.corner.y() + inside.y() - device.dy()),
                       piece);
}

void paint_handle(QPainter* painter, const QPointF& offset, const QColor& line,
                  MoveHandle::Shape shape, double r, const QColor& fill, const QColor& border)
{
    if ( !offset.isNull() )
    {
        paint_offset_line(painter, offset, line);
        painter->translate(offset);
    }
    paint_handle_marker(painter, shape, r, fill, border);
}

MoveHandle::MoveHandle(QGraphicsItem* parent, Direction direction, Shape shape, double radius,
                       bool dont_move, const QColor& color_rest, const QColor& color_highlighted,
                       const QColor& color_selected, const QColor& color_border)
    : QGraphicsObject(parent), d(new Private{direction,
                                             shape,
                                             radius,
                                             dont_move,
                                             color_rest,
                                             color_highlighted,
                                             color_selected,
                                             color_border,
                                             false,
                                             {},
                                             {}})
{
    setFlag(ItemIsFocusable);
    setFlag(ItemIsSelectable);
    setFlag(ItemIgnoresTransformations);
    setAcceptedMouseButtons(Qt::LeftButton);
    setData(1, int(Generic));
    setCursor(cursor_for(direction));
}

MoveHandle::~MoveHandle() = default;

QRectF MoveHandle::boundingRect() const
{
    double extent = d->radius + 1;
    return QRectF(d->offset.x() - extent, d->offset.y() - extent, 2 * extent, 2 * extent);
}

void MoveHandle::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->save();
    const bool focused = hasFocus();
    const bool hovered = option->state & QStyle::State_MouseOver;
    const bool selected = isSelected();

    double r = d->radius;
    if ( focused || (selected && hovered) )
        r += 1;

    QColor fill = d->color_rest;
    if ( focused )
        fill = d->color_selected;
    else if ( hovered )
        fill = d->color_highlighted;
    else if ( selected )
        fill = d->color_selected;
    paint_handle(painter, d->offset,
                 option->palette.brush(QPalette::Current, QPalette::Highlight).color(), d->shape, r,
                 fill, d->color_border);
    painter->restore();
}

void MoveHandle::set_radius(double radius)
{
    if ( radius > 0 && radius != d->radius )
    {
        prepareGeometryChange();
        d->radius = radius;
    }
    update();
}

void MoveHandle::change_shape(Shape shape, double radius)
{
    d->shape = shape;
    set_radius(radius);
    update();
}

MoveHandle::HandleRole MoveHandle::role() const
{
    return HandleRole(data(1).toInt());
}

void MoveHandle::set_role(HandleRole role)
{
    setData(1, int(role));
}

void MoveHandle::set_colors(const QColor& rest, const QColor& highlighted, const QColor& selected,
                            const QColor& border)
{
    d->color_rest = rest;
    d->color_highlighted = highlighted;
    d->color_selected = selected;
    d->color_border = border;
}

void MoveHandle::set_offset(const QPointF& offset)
{
    // Editors set their offsets again whenever they or the view move: an unchanged one asks
    // for no repaint.
    if ( offset.x() == d->offset.x() && offset.y() == d->offset.y() )
        return;
    prepareGeometryChange();
    d->offset = offset;
}

void MoveHandle::set_associated_properties(const std::vector<model::AnimatableBase*>& properties)
{
    QVariantList list;
    for ( model::AnimatableBase* property : properties )
        list.push_back(QVariant::fromValue(property));
    setData(3, list);
}

void MoveHandle::set_associated_property(model::AnimatableBase* property)
{
    set_associated_properties({property});
}

void MoveHandle::clear_associated_properties()
{
    setData(3, QVariant());
}

double MoveHandle::radius() const
{
    return d->radius;
}

MoveHandle::Shape MoveHandle::handle_shape() const
{
    return d->shape;
}

MoveHandle::Direction MoveHandle::direction() const
{
    return d->direction;
}

QPointF MoveHandle::offset() const
{
    return d->offset;
}

QPointF MoveHandle::pointer_scene_pos() const
{
    return d->drag_reference;
}

void MoveHandle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
    d->dragging = false;
    d->drag_reference = event->scenePos();
}

void MoveHandle::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if ( !d->dragging )
    {
        d->dragging = true;
        emit drag_starting(pos(), event->modifiers());
    }

    // A handle without a parent works in scene coordinates.
    const QTransform to_parent =
        parentItem() ? parentItem()->sceneTransform().inverted() : QTransform();
    const QPointF delta = to_parent.map(event->scenePos()) - to_parent.map(d->drag_reference);
    d->drag_reference = event->scenePos();

    QPointF p = to_parent.map(scenePos()) + delta;
    if ( d->direction == Horizontal )
        p.setY(pos().y());
    else if ( d->direction == Vertical )
        p.setX(pos().x());

    if ( !d->dont_move )
        setPos(p);

    event->accept();
    emit dragged(p, event->modifiers());
    emit dragged_x(p.x(), event->modifiers());
    emit dragged_y(p.y(), event->modifiers());
}

void MoveHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    clearFocus();
    event->accept();
    if ( !d->dragging )
    {
        emit clicked(event->modifiers());
        return;
    }
    emit drag_finished();
    d->dragging = false;
}

} // namespace kelvane::gui::graphics
