/*
 * Builds one scene of small red squares in two forms, a live document tree and Lottie JSON text,
 * so that two renderers can be timed on the same picture. The struct fills its document on
 * construction and keeps plain pointers into the tree for its users. The JSON function repeats the
 * grid, size, colour and shift by hand, so a change to one form has to be made in the other as
 * well.
 */
#pragma once

#include <memory>
#include <string>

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

    // Stands before comp because members are initialised in this order and comp is built with its
    // address; comp is also destroyed first.
    Document document;
    Composition comp{&document};
    // Not owned: the lists that take the unique_ptrs in the constructor own both nodes.
    Group* group = nullptr;
    Fill* fill = nullptr;

    MovingRectsScene()
    {
        auto owned = std::make_unique<Group>(&document);
        group = owned.get();
        comp.shapes.insert(std::move(owned), -1);
        // The fill goes in first and takes index 0, so the rectangles sit at indices 1 to
        // shape_count.
        auto owned_fill = std::make_unique<Fill>(&document);
        fill = owned_fill.get();
        fill->color.set(Qt::red);
        group->shapes.insert(std::move(owned_fill), -1);
        for ( int i = 0; i < shape_count; i++ )
        {
            auto rect = std::make_unique<Rect>(&document);
            // Integer division picks the row: i = 250 gives column 50 and row 2, so the start is
            // (250, 10).
            QPointF start(i % 100 * 5, i / 100 * 5);
            rect->size.set(QSizeF(4, 4));
            rect->position.set_keyframe(0, start);
            rect->position.set_keyframe(frame_count, start + QPointF(10, 10));
            group->shapes.insert(std::move(rect), -1);
        }
    }
};

/// The same scene as a Lottie animation: one group of MovingRectsScene::shape_count rectangles
/// under a fill, moving over `frames` frames.
inline std::string moving_rects_lottie(int frames = MovingRectsScene::frame_count)
{
    std::string items;
    for ( int i = 0; i < MovingRectsScene::shape_count; i++ )
    {
        const int x = i % 100 * 5, y = i / 100 * 5;
        // The handles (0, 0) and (1, 1) make the motion linear. Each item ends in a comma, which
        // stays valid JSON because the fill and transform follow.
        items += "{\"ty\":\"rc\",\"s\":{\"a\":0,\"k\":[4,4]},\"r\":{\"a\":0,\"k\":0},\"p\":{\"a\":"
                 "1,\"k\":["
                 "{\"t\":0,\"s\":[" +
                 std::to_string(x) + "," + std::to_string(y) +
                 "],"
                 "\"i\":{\"x\":[1],\"y\":[1]},\"o\":{\"x\":[0],\"y\":[0]}},"
                 "{\"t\":" +
                 std::to_string(frames) + ",\"s\":[" + std::to_string(x + 10) + "," +
                 std::to_string(y + 10) + "]}]}},";
    }
    // Lottie fills act on the shapes listed before them, so the fill comes last here though it is
    // first in the document.
    items += "{\"ty\":\"fl\",\"c\":{\"a\":0,\"k\":[1,0,0,1]},\"o\":{\"a\":0,\"k\":100},\"r\":1},"
             "{\"ty\":\"tr\",\"p\":{\"a\":0,\"k\":[0,0]},\"a\":{\"a\":0,\"k\":[0,0]},"
             "\"s\":{\"a\":0,\"k\":[100,100]},\"r\":{\"a\":0,\"k\":0},\"o\":{\"a\":0,\"k\":100}}";
    const std::string transform =
        "\"ks\":{\"p\":{\"a\":0,\"k\":[0,0]},\"a\":{\"a\":0,\"k\":[0,0]},"
        "\"s\":{\"a\":0,\"k\":[100,100]},\"r\":{\"a\":0,\"k\":0},\"o\":{\"a\":0,\"k\":100}}";
    return "{\"v\":\"5.7.0\",\"fr\":60,\"ip\":0,\"op\":" + std::to_string(frames) +
           ",\"w\":512,\"h\":512,"
           "\"layers\":[{\"ty\":4,\"ind\":1,\"ip\":0,\"op\":" +
           std::to_string(frames) + ",\"st\":0," + transform +
           ",\"shapes\":[{\"ty\":\"gr\",\"it\":[" + items + "]}]}]}";
}

} // namespace kelvane::model::test
