/*
 * Gives shape tests a ready document and composition, and helpers that append a new node to any
 * shape list and hand back a plain pointer to it. The list owns the node, so a test may use the
 * pointer only while something still holds the node.
 */
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "shape_test_nodes.hpp"

namespace kelvane::model::test {

/// A document with one 100 × 100 composition and helpers that build shape lists.
class ShapeFixture : public testing::Test
{
protected:
    ShapeFixture()
    {
        comp.width.set(100);
        comp.height.set(100);
    }

    // T needs a constructor that takes the Document pointer first; args follow it. The raw pointer
    // is read before the move, which leaves element empty.
    template <class T, class... Args>
    T* add(ShapeListProperty& list, Args&&... args)
    {
        auto element = std::make_unique<T>(&document, std::forward<Args>(args)...);
        T* raw = element.get();
        list.insert(std::move(element), -1);
        return raw;
    }

    /// A layer shown over frames 0 to 100.
    Layer* add_layer(ShapeListProperty& list)
    {
        Layer* layer = add<Layer>(list);
        layer->animation->last_frame.set(100);
        return layer;
    }

    // A rectangle's position is its centre: the box {0, 0, 10, 10} gives position (5, 5) and size
    // (10, 10).
    Rect* add_rect(ShapeListProperty& list, const QRectF& box)
    {
        Rect* rect = add<Rect>(list);
        rect->position.set(box.center());
        rect->size.set(box.size());
        return rect;
    }

    static QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

    Document document;
    Composition comp{&document};
};

} // namespace kelvane::model::test
