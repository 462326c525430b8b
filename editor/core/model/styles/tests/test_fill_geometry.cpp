#include <functional>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane::model;
using kelvane::math::bezier::Bezier;
using kelvane::math::bezier::Point;

namespace {

/// Outlines the way shapes hand them in: straight edges as cubics with their handles on their
/// ends, long and short, level and slanted, with some real curves among them.
std::vector<Bezier> outlines()
{
    std::vector<Bezier> result;
    for ( int i = 0; i < 120; i++ )
    {
        const double x = i % 12 * 40 + 3.3, y = i / 12 * 45 + 1.7;
        const double w = 0.1 + (i % 7) * 1.9, h = 0.15 + (i % 5) * 2.3,
                     slant = i % 3 == 1 ? 0.4 + i % 4 : 0;
        Bezier bezier;
        bezier.points() = {
            Point(QPointF(x + w + slant, y)),
            Point(QPointF(x + w, y + h)),
            Point(QPointF(x, y + h)),
            Point(QPointF(x + slant, y)),
        };
        if ( i % 4 == 3 )
            bezier[1].tan_out = QPointF(x + w / 2, y + h * 1.8);
        bezier.set_closed(i % 6 != 5);
        result.push_back(bezier);
    }
    return result;
}

QImage fill(const QPainterPath& path, int transform)
{
    QImage image(512, 512, QImage::Format_RGBA8888);
    image.fill(QColor(20, 120, 200, 90));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 40, 170));
    if ( transform == 1 )
    {
        painter.translate(256, 256);
        painter.rotate(13);
        painter.scale(1.4, 0.8);
        painter.translate(-256, -256);
    }
    else if ( transform == 2 )
    {
        // Short edges grow to many pixels.
        painter.scale(6.5, 5.25);
        painter.rotate(3);
    }
    painter.drawPath(path);
    return image;
}

// Straight edges given as lines fill exactly the pixels the curves did, moved, rotated and
// magnified; only the edges that are long enough and straight become lines.
TEST(FillGeometry, StraightEdgesAsLinesPaintTheSamePixels)
{
    QPainterPath curves, lines;
    for ( const Bezier& bezier : outlines() )
    {
        bezier.add_to_painter_path(curves);
        bezier.add_area_to_painter_path(lines);
    }
    for ( int transform = 0; transform < 3; transform++ )
        EXPECT_EQ(fill(lines, transform), fill(curves, transform)) << transform;
    EXPECT_LT(lines.elementCount(), curves.elementCount());

    QPainterPath one;
    Bezier outline;
    outline.points() = {Point(QPointF(0, 0)), Point(QPointF(4, 0)), Point(QPointF(4, 0.5)),
                        Point(QPointF(0, 3), QPointF(1, 1), QPointF(0, 3))};
    outline.set_closed(true);
    outline.add_area_to_painter_path(one);
    // moveTo, a line, a short edge as a cubic, a curved edge, then the closing line.
    ASSERT_EQ(one.elementCount(), 1 + 1 + 3 + 3 + 1);
    EXPECT_EQ(one.elementAt(1).type, QPainterPath::LineToElement);
    EXPECT_EQ(one.elementAt(2).type, QPainterPath::CurveToElement);
    EXPECT_EQ(one.elementAt(5).type, QPainterPath::CurveToElement);
    EXPECT_EQ(one.elementAt(8).type, QPainterPath::LineToElement);
    EXPECT_EQ(QPointF(one.elementAt(8)), QPointF(0, 0));
}

/// A composition with a group: a fill, then rectangles of 4 × 4 on a row, moving right by
/// one unit per frame.
struct FillScene
{
    Document document;
    Composition comp{&document};
    Group* group = nullptr;
    Fill* fill = nullptr;
    std::vector<Rect*> rects;

    FillScene()
    {
        comp.width.set(100);
        comp.height.set(100);
        group = static_cast<Group*>(comp.shapes.insert(std::make_unique<Group>(&document)));
        fill = static_cast<Fill*>(group->shapes.insert(std::make_unique<Fill>(&document)));
        fill->color.set(QColor(Qt::red));
        for ( int i = 0; i < 4; i++ )
            rects.push_back(add_rect(QPointF(10 + 20 * i, 10)));
    }

    Rect* add_rect(QPointF at, int index = -1)
    {
        auto rect = std::make_unique<Rect>(&document);
        rect->size.set(QSizeF(4, 4));
        rect->position.set_keyframe(0, at);
        rect->position.set_keyframe(10, at + QPointF(10, 0));
        return static_cast<Rect*>(group->shapes.insert(std::move(rect), index));
    }

    /// Whether the fill covers a point at a frame, in its geometry and in the picture.
    std::pair<bool, bool> covers(QPointF point, double frame) const
    {
        QImage image = comp.render_image(float(frame), comp.size(), QColor());
        return {group->to_painter_path(frame).contains(point),
                image.pixelColor(int(point.x()), int(point.y())).alpha() == 255};
    }
};

// Every edit between two frames shows in the next frame's geometry and picture, after the
// previous frame was evaluated and painted.
TEST(FillGeometry, EditsBetweenFramesShowInTheNextFrame)
{
    struct Case
    {
        const char* name;
        std::function<void(FillScene&)> edit;
        QPointF probe;
        bool covered;
    };
    const Case cases[] = {
        // The first rectangle stands at (11, 10) at frame 1; grown, it reaches 6 units out.
        {"resized", [](FillScene& s) { s.rects[0]->size.set(QSizeF(12, 12)); }, {16.5, 10.5}, true},
        {"keyframe added",
         [](FillScene& s) { s.rects[0]->position.set_keyframe(1, QPointF(50, 50)); },
         {50.5, 50.5},
         true},
        {"keyframe removed",
         [](FillScene& s) { s.rects[0]->position.remove_keyframe(1); },
         {8.5, 10.5},
         true},
        {"inserted", [](FillScene& s) { s.add_rect(QPointF(40, 70), 2); }, {41.5, 70.5}, true},
        {"removed", [](FillScene& s) { s.group->shapes.remove(2); }, {31.5, 10.5}, false},
        {"moved before the fill",
         [](FillScene& s) { s.group->shapes.move(2, 0); },
         {31.5, 10.5},
         false},
        {"hidden", [](FillScene& s) { s.rects[3]->visible.set(false); }, {71.5, 10.5}, false},
        // Its corner rounds off; the plain rectangles after it are drawn over its outline's
        // memory.
        {"rounded", [](FillScene& s) { s.rects[0]->rounded.set(2); }, {9.2, 8.2}, false},
        {"rounded after a rounded one",
         [](FillScene& s) {
             s.rects[0]->rounded.set(2);
             s.rects[1]->rounded.set(2);
         },
         {29.2, 8.2},
         false},
    };
    for ( const Case& c : cases )
    {
        // Without the edit the probe is on the other side of the outline.
        FillScene unedited;
        unedited.comp.set_time(1);
        EXPECT_EQ(unedited.covers(c.probe, 1), std::make_pair(!c.covered, !c.covered)) << c.name;

        FillScene scene;
        scene.comp.set_time(0);
        scene.covers(c.probe, 0);
        c.edit(scene);
        scene.comp.set_time(1);
        EXPECT_EQ(scene.covers(c.probe, 1), std::make_pair(c.covered, c.covered)) << c.name;
    }
}

// Edits undone and redone between frames show in each frame painted after them, for the
// rectangle edited and for those drawn after it.
TEST(FillGeometry, UndoneEditsShowInTheNextFrame)
{
    FillScene scene;
    QUndoStack& undo = scene.document.undo_stack();
    const struct
    {
        const char* name;
        std::function<void()> edit;
        QPointF probe;
    } cases[] = {
        {"resized", [&] { scene.rects[0]->size.set_undoable(QSizeF(12, 12)); }, {16.5, 10.5}},
        {"rounded", [&] { scene.rects[1]->rounded.set_undoable(2.f); }, {29.2, 8.2}},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.name);
        const bool before = scene.covers(c.probe, 1).second;
        c.edit();
        EXPECT_NE(scene.covers(c.probe, 1).second, before);
        EXPECT_EQ(scene.covers(QPointF(71.5, 10.5), 2).second, true);
        undo.undo();
        EXPECT_EQ(scene.covers(c.probe, 1).second, before);
        undo.redo();
        EXPECT_NE(scene.covers(c.probe, 1).second, before);
        EXPECT_EQ(scene.covers(QPointF(71.5, 10.5), 2).second, true);
    }
}

} // namespace
