/*
 * Fills a composition with a fixed scene through raw inserts into the model's lists, for tests
 * that need a bit of everything. The small helpers append one node, set it up and hand back a
 * pointer, and the build step strings them together. What the scene shares, such as gradients, the
 * bitmap and the inner composition, goes into the document's assets first and is then set on the
 * nodes that use it. The PNG writer makes a file that can serve as the bitmap's source, and the
 * counter walks the finished tree.
 */
#pragma once

// One document holding every kind of node the window makes: shapes, text, an image, groups,
// layers, a pre-composition, a masked layer, each modifier, gradients and keyframes. Built
// without undo steps, as an opened file is.

#include <memory>
#include <utility>

#include <QImage>
#include <QString>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::gui::test {

// Keeps no state but the document pointer, so helpers can be called in any order and on any shape
// list of that document. The pointers they return belong to the lists, not to the caller.
class EveryNodeBuilder
{
public:
    EveryNodeBuilder(model::Document* document) : document(document) {}

    // Appends a new T to the list and returns it still typed as T, so the caller can set
    // properties the base element lacks.
    template <class T>
    T* add(model::ObjectListProperty<model::ShapeElement>& list)
    {
        auto node = std::make_unique<T>(document);
        // Taken before the move below, which leaves node empty.
        T* raw = node.get();
        // Position -1 means the end, so call order is list order; modified() relies on this to get
        // its modifier after the shape and the fill.
        list.insert(std::move(node), -1);
        return raw;
    }

    // The size is fixed at 40 x 30; callers choose only the place, and may animate the result
    // afterwards.
    model::Rect* rect(model::ObjectListProperty<model::ShapeElement>& list, QPointF at)
    {
        auto rect = add<model::Rect>(list);
        rect->position.set(at);
        rect->size.set(QSizeF(40, 30));
        return rect;
    }

    /// A path waving from (10, 60) to (190, 60) through (100, 30) at frame 0, and through
    /// (100, 50) at frame `flat`.
    model::Path* animated_wave(model::ObjectListProperty<model::ShapeElement>& list, float flat)
    {
        math::bezier::Bezier wave;
        wave.add_point(QPointF(10, 60));
        wave.add_point(QPointF(100, 30), QPointF(-30, 0), QPointF(30, 0));
        wave.add_point(QPointF(190, 60));
        // Copying keeps the point count at three in both keyframes, so each point has its
        // counterpart; only the middle one's position is changed.
        math::bezier::Bezier flatter = wave;
        flatter[1].pos = QPointF(100, 50);
        auto path = add<model::Path>(list);
        path->shape.set_keyframe(0, wave);
        path->shape.set_keyframe(flat, flatter);
        return path;
    }

    model::Fill* fill(model::ObjectListProperty<model::ShapeElement>& list, const QColor& colour)
    {
        auto fill = add<model::Fill>(list);
        fill->color.set(colour);
        return fill;
    }

    // Each call adds a colour list and a gradient of its own to the assets, so the two gradients
    // in build() share nothing.
    model::Gradient* gradient(model::Gradient::GradientType type)
    {
        model::Assets* assets = document->assets();
        auto colors = std::make_unique<model::GradientColors>(document);
        colors->colors.set(QGradientStops{{0, Qt::red}, {1, Qt::blue}});
        // Both keyframes have stops at 0 and 1: from frame 0 to 20 the first goes from red to
        // green and the second from blue to yellow.
        colors->colors.set_keyframe(0, QGradientStops{{0, Qt::red}, {1, Qt::blue}});
        colors->colors.set_keyframe(20, QGradientStops{{0, Qt::green}, {1, Qt::yellow}});
        model::GradientColors* stops = colors.get();
        assets->gradient_colors()->values.insert(std::move(colors), -1);
        auto gradient = std::make_unique<model::Gradient>(document);
        gradient->colors.set(stops);
        gradient->type.set(type);
        gradient->start_point.set(QPointF(0, 0));
        gradient->end_point.set(QPointF(50, 50));
        model::Gradient* raw = gradient.get();
        assets->gradients()->values.insert(std::move(gradient), -1);
        return raw;
    }

    /// A group of a rectangle, a fill and the modifier T after them.
    template <class T>
    T* modified(model::ObjectListProperty<model::ShapeElement>& list, QPointF at)
    {
        auto group = add<model::Group>(list);
        group->name.set(T::static_type_name_human());
        rect(group->shapes, at);
        fill(group->shapes, Qt::darkCyan);
        // The modifier is returned rather than the group, so build() can set its one parameter in
        // the same statement.
        return add<T>(group->shapes);
    }

    // Expects comp to belong to the builder's document, since nodes and assets are created there.
    // Nothing is cleared first: a second call would add everything again.
    void build(model::Composition* comp, const QString& image_file)
    {
        comp->width.set(200);
        comp->height.set(160);
        // The keyframes set below lie between 0 and 24, so the whole animation falls within the
        // composition's range.
        comp->animation->last_frame.set(24);

        auto moving = rect(comp->shapes, QPointF(30, 30));
        // Frame 0 repeats the place given to rect(); by frame 20 the rectangle has moved 130 to
        // the right.
        moving->position.set_keyframe(0, QPointF(30, 30));
        moving->position.set_keyframe(20, QPointF(160, 30));
        add<model::Fill>(comp->shapes)->use.set(gradient(model::Gradient::Linear));

        auto ellipse = add<model::Ellipse>(comp->shapes);
        ellipse->position.set(QPointF(60, 100));
        ellipse->size.set(QSizeF(30, 30));
        add<model::Stroke>(comp->shapes)->use.set(gradient(model::Gradient::Radial));

        // No style is added between the star and the path below; the dark green fill follows both.
        auto star = add<model::PolyStar>(comp->shapes);
        star->position.set(QPointF(120, 100));
        star->outer_radius.set(20);
        star->inner_radius.set(8);
        star->angle.set_keyframe(0, 0);
        star->angle.set_keyframe(24, 90);

        math::bezier::Bezier bezier;
        bezier.add_point(QPointF(10, 150));
        bezier.add_point(QPointF(50, 120), QPointF(-10, 0), QPointF(10, 0));
        bezier.add_point(QPointF(90, 150));
        add<model::Path>(comp->shapes)->shape.set(bezier);
        fill(comp->shapes, Qt::darkGreen);

        auto text = add<model::TextShape>(comp->shapes);
        text->text.set(QStringLiteral("Hi\nthere"));
        text->font->size.set(20);
        text->position.set_keyframe(0, QPointF(10, 40));
        text->position.set_keyframe(12, QPointF(30, 60));
        fill(comp->shapes, Qt::black);

        auto bitmap = std::make_unique<model::Bitmap>(document);
        // The list takes ownership on the next line, so this pointer is what loads the file and
        // links the image node.
        model::Bitmap* linked = bitmap.get();
        document->assets()->images()->values.insert(std::move(bitmap), -1);
        linked->from_file(image_file);
        add<model::Image>(comp->shapes)->image.set(linked);

        // The six groups stand 40 apart in a row, the width of a rectangle, and 50 between the
        // rows, so their unmodified rectangles don't overlap. The zig-zag keeps its default
        // parameters.
        modified<model::Trim>(comp->shapes, QPointF(20, 20))->end.set(0.5);
        modified<model::ZigZag>(comp->shapes, QPointF(60, 20));
        modified<model::OffsetPath>(comp->shapes, QPointF(100, 20))->amount.set(3);
        modified<model::InflateDeflate>(comp->shapes, QPointF(140, 20))->amount.set(0.3f);
        modified<model::RoundCorners>(comp->shapes, QPointF(20, 70))->radius.set(5);
        modified<model::Repeater>(comp->shapes, QPointF(60, 70))->copies.set(3);

        auto layer = add<model::Layer>(comp->shapes);
        rect(layer->shapes, QPointF(150, 130));
        fill(layer->shapes, Qt::magenta);
        auto inner = add<model::Group>(layer->shapes);
        rect(inner->shapes, QPointF(170, 140));
        fill(inner->shapes, Qt::darkYellow);

        // The mask layer is inserted before the layer it masks. Their rectangles are offset by 5
        // each way, so they share a 35 x 25 area and part of the red one lies outside the mask.
        auto masked = add<model::Layer>(comp->shapes);
        masked->mask->mask.set(model::MaskSettings::Alpha);
        auto mask = add<model::Layer>(masked->shapes);
        rect(mask->shapes, QPointF(100, 130));
        fill(mask->shapes, Qt::white);
        auto shown = add<model::Layer>(masked->shapes);
        rect(shown->shapes, QPointF(105, 135));
        fill(shown->shapes, Qt::darkRed);

        // The inner composition lives in the assets and is only referred to by the layer, whose
        // size is set to the same 100 x 100.
        model::Composition* inside = document->assets()->add_comp_no_undo();
        inside->width.set(100);
        inside->height.set(100);
        rect(inside->shapes, QPointF(50, 50));
        fill(inside->shapes, Qt::darkBlue);
        add<model::TextShape>(inside->shapes)->text.set(QStringLiteral("In"));
        fill(inside->shapes, Qt::black);
        auto precomp = add<model::PreCompLayer>(comp->shapes);
        precomp->composition.set(inside);
        precomp->size.set(QSizeF(100, 100));
    }

    // Not owned; it must outlive the builder.
    model::Document* document;
};

/// A small PNG image for the linked bitmap.
inline bool write_png(const QString& path)
{
    QImage image(8, 6, QImage::Format_RGB32);
    // A QImage made from a size starts with uninitialised pixels, so it is filled before saving.
    // The result is false when the file could not be written.
    image.fill(Qt::darkMagenta);
    return image.save(path, "PNG");
}

/// Nodes in the document's tree: assets, compositions and every node below them.
inline int node_count(const model::DocumentNode* node)
{
    // Starts at 1 for the node itself, so a leaf gives 1 and a node with two leaves gives 3. The
    // node must not be null.
    int count = 1;
    for ( const model::DocumentNode* child : node->docnode_children() )
        count += node_count(child);
    return count;
}

} // namespace kelvane::gui::test
