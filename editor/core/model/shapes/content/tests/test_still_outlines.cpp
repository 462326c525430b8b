// Shapes whose geometry has no keyframes keep their outlines from one frame to the next. The
// frames they paint, on workers and in turn, after any edit, must be those of the same
// document made anew and painted once.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QUndoStack>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane::model;
using kelvane::math::bezier::Bezier;
using kelvane::math::bezier::Point;

namespace {

/// The one geometry property that has keyframes, between frames 0 and 10, if any.
enum class Animated
{
    nothing,
    rect_position,
    rect_rounding,
    ellipse_size,
};

/// What the edits between renders change.
struct State
{
    QSizeF rect_size{22, 14};
    Animated animated = Animated::nothing;
    QPointF path_corner{30, 4};
};

/// Gives the property keyframes at frames 0 and 10 while animated, else clears them (without
/// a word, as a script may) and sets still.
template <class Prop, class Value>
void animate(Prop& property, bool animated, const Value& still, const Value& from, const Value& to)
{
    if ( animated && property.keyframe_count() == 0 )
    {
        property.set_keyframe(0, from);
        property.set_keyframe(10, to);
    }
    else if ( !animated && property.keyframe_count() > 0 )
    {
        property.clear_keyframes();
        property.set(still);
    }
}

template <class T>
T* add(Document& document, ShapeListProperty& list)
{
    return static_cast<T*>(list.insert(std::make_unique<T>(&document), -1));
}

/**
 * A layer under a turning, growing transform, with a translucent group where two fills and a
 * stroke paint the same rectangle, ellipse, star and path; and a composition of the same kind
 * shown twice, at other times and sizes.
 */
class Scene
{
public:
    explicit Scene(const State& state)
    {
        main = document.assets()->add_comp_no_undo();
        main->width.set(64);
        main->height.set(64);
        main->animation->last_frame.set(10);
        inner = document.assets()->add_comp_no_undo();
        inner->width.set(64);
        inner->height.set(64);
        inner->animation->last_frame.set(10);

        fill_shapes(main->shapes, true);
        fill_shapes(inner->shapes, false);
        for ( float start : {0.f, 4.f} )
        {
            auto* shown = add<PreCompLayer>(document, main->shapes);
            shown->composition.set(inner);
            shown->size.set(QSizeF(64, 64));
            shown->timing->start_time.set(start);
            shown->transform->scale.set(QVector2D(0.5f + start / 8, 0.5f + start / 8));
            shown->transform->position.set(QPointF(start * 4, 30));
        }
        apply(state);
    }

    /// Edits the shapes into state, as the editor would.
    void apply(const State& state)
    {
        for ( Rect* rect : rects )
        {
            rect->size.set(state.rect_size);
            animate(rect->position, state.animated == Animated::rect_position, QPointF(20, 20),
                    QPointF(20, 20), QPointF(36, 28));
            animate(rect->rounded, state.animated == Animated::rect_rounding, 3.f, 0.f, 7.f);
        }
        for ( Ellipse* ellipse : ellipses )
            animate(ellipse->size, state.animated == Animated::ellipse_size, QSizeF(26, 18),
                    QSizeF(26, 18), QSizeF(8, 30));
        for ( Path* path : paths )
        {
            Bezier bezier = path->shape.get();
            bezier[1] =
                Point(state.path_corner, state.path_corner - QPointF(3, -6), state.path_corner);
            path->shape.set(bezier);
        }
    }

    Document document;
    Composition* main = nullptr;
    Composition* inner = nullptr;
    std::vector<Rect*> rects;
    std::vector<Ellipse*> ellipses;
    std::vector<Path*> paths;
    std::vector<Shape*> still;

private:
    void fill_shapes(ShapeListProperty& shapes, bool moving)
    {
        Layer* layer = add<Layer>(document, shapes);
        layer->animation->last_frame.set(10);
        if ( moving )
        {
            layer->transform->anchor_point.set(QPointF(32, 32));
            layer->transform->position.set(QPointF(32, 32));
            layer->transform->scale.set_keyframe(0, QVector2D(1, 1));
            layer->transform->scale.set_keyframe(10, QVector2D(1.7f, 1.3f));
            layer->transform->rotation.set_keyframe(0, 0);
            layer->transform->rotation.set_keyframe(10, 40);
        }
        auto* group = add<Group>(document, layer->shapes);
        group->opacity.set(0.6f);
        auto* stroke = add<Stroke>(document, group->shapes);
        stroke->color.set(QColor(10, 40, 200));
        stroke->width.set(2.5f);
        auto* under = add<Fill>(document, group->shapes);
        under->color.set(QColor(250, 200, 0, 160));
        auto* over = add<Fill>(document, group->shapes);
        over->color.set(QColor(200, 0, 90, 120));
        over->fill_rule.set(Fill::EvenOdd);

        auto* rect = add<Rect>(document, group->shapes);
        rect->position.set(QPointF(20, 20));
        rect->rounded.set(3);
        rects.push_back(rect);
        auto* ellipse = add<Ellipse>(document, group->shapes);
        ellipse->position.set(QPointF(40, 40));
        ellipse->size.set(QSizeF(26, 18));
        ellipses.push_back(ellipse);
        auto* star = add<PolyStar>(document, group->shapes);
        star->position.set(QPointF(44, 16));
        star->outer_radius.set(12);
        star->inner_radius.set(5);
        star->outer_roundness.set(30);
        auto* path = add<Path>(document, group->shapes);
        Bezier bezier;
        bezier.add_point({6, 40}).add_point({30, 4}).add_point({58, 60}, {40, 70}, {58, 60});
        bezier.set_closed(true);
        path->shape.set(bezier);
        paths.push_back(path);
        still.insert(still.end(), {ellipse, star, path});
    }
};

constexpr float times[] = {0, 3, 6.5f, 10};

/// The frames at times, painted on workers (threads > 1) or in turn.
std::vector<QImage> frames(const Composition* comp, int threads)
{
    std::vector<QImage> painted;
    FrameWorkers::run(
        comp, 0, std::size(times),
        [comp](qint64 index) {
            return FrameWorkers::Frame{comp->render_image(times[index], comp->size(), QColor()),
                                       {}};
        },
        [&painted](qint64, FrameWorkers::Frame& frame) {
            painted.push_back(std::move(frame.image));
        },
        threads);
    return painted;
}

/// Each frame of state, from a scene made anew for it that paints nothing before.
std::vector<QImage> fresh_frames(const State& state)
{
    std::vector<QImage> painted;
    for ( float time : times )
    {
        Scene scene(state);
        painted.push_back(scene.main->render_image(time, scene.main->size(), QColor()));
    }
    return painted;
}

void expect_frames(const Scene& scene, const State& state, const char* step)
{
    SCOPED_TRACE(step);
    const std::vector<QImage> expected = fresh_frames(state);
    ASSERT_TRUE(FrameWorkers::paints_on_workers(scene.main));
    for ( int threads : {4, 1} )
    {
        const std::vector<QImage> painted = frames(scene.main, threads);
        ASSERT_EQ(painted.size(), expected.size());
        for ( std::size_t i = 0; i < painted.size(); i++ )
            EXPECT_TRUE(painted[i] == expected[i])
                << "frame at " << times[i] << " on " << threads << " threads";
    }
}

// A still shape edited, then animated (any one of its geometry properties alone), then still
// again (its keyframes cleared without a word), and an edit undone: each render after shows
// the shapes as they are now.
TEST(StillOutlines, FramesFollowEditsBetweenRenders)
{
    State state;
    Scene scene(state);
    expect_frames(scene, state, "still");
    for ( Shape* shape : scene.still )
        EXPECT_NE(shape->still_outline(), nullptr) << shape->type_name().toStdString();

    state.rect_size = QSizeF(30, 9);
    state.path_corner = QPointF(12, 10);
    scene.apply(state);
    expect_frames(scene, state, "still shapes edited");

    const struct
    {
        const char* name;
        Animated animated;
        Shape* shape;
    } animations[] = {
        {"rectangle moving", Animated::rect_position, scene.rects[0]},
        {"rectangle's corners rounding", Animated::rect_rounding, scene.rects[0]},
        {"ellipse growing", Animated::ellipse_size, scene.ellipses[0]},
    };
    for ( const auto& animation : animations )
    {
        state.animated = animation.animated;
        scene.apply(state);
        EXPECT_EQ(animation.shape->still_outline(), nullptr) << animation.name;
        expect_frames(scene, state, animation.name);
    }

    state.animated = Animated::nothing;
    state.rect_size = QSizeF(18, 25);
    scene.apply(state);
    expect_frames(scene, state, "still again");

    Rect* rect = scene.rects[0];
    rect->size.set_undoable(QVariant::fromValue(QSizeF(40, 3)));
    Scene edited(state);
    edited.rects[0]->size.set(QSizeF(40, 3));
    EXPECT_TRUE(scene.main->render_image(3, scene.main->size(), QColor()) ==
                edited.main->render_image(3, edited.main->size(), QColor()));
    scene.document.undo_stack().undo();
    expect_frames(scene, state, "edit undone");
}

// What still shapes keep is given back with them, and counted against the budget.
TEST(StillOutlines, KeptMemoryGoesWithTheShapes)
{
    const std::size_t before = StillOutline::bytes_kept();
    {
        Scene scene(State{});
        frames(scene.main, 4);
        EXPECT_GT(StillOutline::bytes_kept(), before);
        EXPECT_LE(StillOutline::bytes_kept(), StillOutline::budget);
        // An edit drops what the shape kept.
        const std::size_t kept = StillOutline::bytes_kept();
        scene.paths[0]->shape.set(Bezier());
        EXPECT_LT(StillOutline::bytes_kept(), kept);
    }
    EXPECT_EQ(StillOutline::bytes_kept(), before);
}

} // namespace
