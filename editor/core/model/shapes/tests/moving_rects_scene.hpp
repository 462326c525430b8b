#pragma once

#include <memory>

#include <QPointF>
#include <QSizeF>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

namespace kelvane::model::test {

/// A composition holding one group: a fill, then shape_count rectangles on a 100-wide grid
/// moving by (10, 10) over frame_count frames.
struct MovingRectsScene
{
    static constexpr int shape_count = 10000;
    static constexpr int frame_count = 100;

    Document document;
    Composition comp{&document};
    Group* group = nullptr;
    Fill* fill = nullptr;

    MovingRectsScene()
    {
        auto owned = std::make_unique<Group>(&document);
        group = owned.get();
        comp.shapes.insert(std::move(owned), -1);
        auto owned_fill = std::make_unique<Fill>(&document);
        fill = owned_fill.get();
        fill->color.set(Qt::red);
        group->shapes.insert(std::move(owned_fill), -1);
        for ( int i = 0; i < shape_count; i++ )
        {
            auto rect = std::make_unique<Rect>(&document);
            QPointF start(i % 100 * 5, i / 100 * 5);
            rect->size.set(QSizeF(4, 4));
            rect->position.set_keyframe(0, start);
            rect->position.set_keyframe(frame_count, start + QPointF(10, 10));
            group->shapes.insert(std::move(rect), -1);
        }
    }
};

} // namespace kelvane::model::test
