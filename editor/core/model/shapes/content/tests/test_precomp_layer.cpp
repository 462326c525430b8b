#include <gtest/gtest.h>

#include <QPainter>

#include "editor/app/log/logger.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/comp_graph.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane::model;

namespace {

class PreCompTest : public ::testing::Test
{
protected:
    PreCompTest()
    {
        main = document.assets()->add_comp_no_undo();
        inner = document.assets()->add_comp_no_undo();
        main->width.set(40);
        main->height.set(40);
        // The inner composition: a red 20 × 20 square at the origin.
        auto fill = std::make_unique<Fill>(&document);
        fill->color.set(QColor(255, 0, 0));
        inner->shapes.insert(std::move(fill));
        auto rect = std::make_unique<Rect>(&document);
        rect->position.set(QPointF(10, 10));
        rect->size.set(QSizeF(20, 20));
        inner->shapes.insert(std::move(rect));
        layer = static_cast<PreCompLayer*>(
            main->shapes.insert(std::make_unique<PreCompLayer>(&document)));
    }

    QImage render(FrameTime time = 0)
    {
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        main->paint(&painter, time, VisualNode::Render);
        return canvas;
    }

    Document document;
    Composition* main = nullptr;
    Composition* inner = nullptr;
    PreCompLayer* layer = nullptr;
};

TEST_F(PreCompTest, LocalTime)
{
    layer->timing->start_time.set(10);
    layer->timing->stretch.set(2);
    EXPECT_EQ(layer->relative_time(30), 10);
    layer->timing->start_time.set(0);
    layer->timing->stretch.set(1);
    EXPECT_EQ(layer->relative_time(0.1), double(0.1f));
}

TEST_F(PreCompTest, PaintsTheCompositionClippedAndFaded)
{
    EXPECT_EQ(qAlpha(render().pixel(5, 5)), 0);
    EXPECT_TRUE(layer->to_painter_path(0).isEmpty());

    ASSERT_TRUE(layer->composition.set(inner));
    // The default size (-1, -1) clips everything away.
    EXPECT_EQ(qAlpha(render().pixel(5, 5)), 0);

    layer->size.set(QSizeF(15, 40));
    layer->transform->position.set(QPointF(10, 10));
    QImage shown = render();
    EXPECT_EQ(shown.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(shown.pixel(27, 15)), 0); // clipped at x = 10 + 15
    EXPECT_EQ(qAlpha(shown.pixel(5, 5)), 0);   // moved by the transform

    // The layer fades by the outer time, however far its content is shifted.
    layer->opacity.set_keyframe(0, 1.f);
    layer->opacity.set_keyframe(10, 0.f);
    layer->timing->start_time.set(-10);
    EXPECT_EQ(render(0).pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(render(10).pixel(15, 15)), 0);
    EXPECT_EQ(layer->to_painter_path(0).boundingRect(), QRectF(0, 0, 20, 20));
}

// Its own properties take the time of the composition holding it, as its painting does, while
// what it shows plays at its relative time: the values shown and edited are the ones painted.
TEST_F(PreCompTest, OwnPropertiesFollowTheOuterTime)
{
    ASSERT_TRUE(layer->composition.set(inner));
    layer->size.set(QSizeF(40, 40));
    layer->timing->start_time.set(10);
    layer->timing->stretch.set(2);
    layer->transform->position.set_keyframe(0, QPointF(0, 0));
    layer->transform->position.set_keyframe(40, QPointF(20, 0));
    layer->opacity.set_keyframe(0, 0.f);
    layer->opacity.set_keyframe(40, 1.f);
    // The square moves within the inner composition by its own time.
    auto* square = static_cast<Rect*>(inner->shapes[1]);
    square->position.set_keyframe(0, QPointF(10, 10));
    square->position.set_keyframe(20, QPointF(10, 30));

    main->set_time(30);
    EXPECT_EQ(layer->time(), 30);
    EXPECT_EQ(layer->transform->time(), 30);
    EXPECT_EQ(layer->transform->position.get(), QPointF(15, 0));
    EXPECT_FLOAT_EQ(layer->opacity.get(), 0.75f);
    EXPECT_EQ(layer->local_transform_matrix(layer->time()).map(QPointF(0, 0)), QPointF(15, 0));

    // At inner time 10 the square spans (0, 10)-(20, 30), moved 15 to the right.
    const QImage shown = render(30);
    EXPECT_NEAR(qAlpha(shown.pixel(25, 20)), 0.75 * 255, 1);
    EXPECT_EQ(qAlpha(shown.pixel(10, 20)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(25, 5)), 0);
}

TEST_F(PreCompTest, CyclesAreRefused)
{
    EXPECT_FALSE(layer->is_valid_precomp(main));
    EXPECT_TRUE(layer->is_valid_precomp(inner));
    ASSERT_TRUE(layer->composition.set(inner));

    // A layer inside the inner composition may not show the main one, even from a group.
    auto group = std::make_unique<Group>(&document);
    auto* back =
        static_cast<PreCompLayer*>(group->shapes.insert(std::make_unique<PreCompLayer>(&document)));
    inner->shapes.insert(std::move(group));
    EXPECT_FALSE(back->is_valid_precomp(main));
    EXPECT_FALSE(back->is_valid_precomp(inner));
    EXPECT_FALSE(back->composition.set(main));
    auto options = back->valid_precomps();
    EXPECT_TRUE(options.empty());
}

TEST_F(PreCompTest, CompositionGraphFollowsTheLayer)
{
    ASSERT_TRUE(layer->composition.set(inner));
    CompGraph& graph = document.assets()->comp_graph();
    auto children = graph.children(main);
    EXPECT_EQ(std::count(children.begin(), children.end(), inner), 1);
    EXPECT_TRUE(graph.is_ancestor_of(main, inner));

    std::unique_ptr<ShapeElement> taken = main->shapes.remove(main->shapes.find_index(layer));
    EXPECT_TRUE(graph.children(main).empty());
    main->shapes.insert(std::move(taken));
    EXPECT_EQ(graph.children(main).size(), 1u);
}

TEST_F(PreCompTest, CycleBuiltOutsideTheTreeStopsPainting)
{
    // A layer given its composition before it joins a list is checked against no owner, as
    // a file reader builds them: main -> inner -> main then paints each once and stops.
    ASSERT_TRUE(layer->composition.set(inner));
    layer->size.set(QSizeF(40, 40));
    auto back = std::make_unique<PreCompLayer>(&document);
    back->size.set(QSizeF(40, 40));
    ASSERT_TRUE(back->composition.set(main));
    inner->shapes.insert(std::move(back));

    QImage shown = render();
    EXPECT_EQ(shown.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(layer->to_painter_path(0).boundingRect(), QRectF(0, 0, 20, 20));
}

} // namespace

TEST_F(PreCompTest, RemovedLayerNoLongerKeepsItsCompositionInUse)
{
    ASSERT_TRUE(layer->composition.set(inner));
    EXPECT_FALSE(inner->remove_if_unused(true));

    document.push_command(new kelvane::command::RemoveObject<ShapeElement>(layer, &main->shapes));
    ASSERT_EQ(main->shapes.size(), 0);
    EXPECT_TRUE(inner->remove_if_unused(true));
    EXPECT_EQ(document.assets()->compositions()->values.size(), 1);

    // Undoing both brings back the composition and the layer that shows it.
    document.undo();
    document.undo();
    EXPECT_EQ(document.assets()->compositions()->values.size(), 2);
    ASSERT_EQ(main->shapes.size(), 1);
    EXPECT_EQ(layer->composition.get(), inner);
    EXPECT_FALSE(inner->remove_if_unused(true));
}

/// Each composition of a chain shows the next one twice: the work doubles at every level.
/// A short chain draws in full; a 30-level one (a billion paints) stops within its budget.
TEST_F(PreCompTest, ChainsThatDoubleAtEveryLevelStayBounded)
{
    auto chain = [&](Composition* top, int levels) {
        Composition* current = top;
        for ( int level = 0; level < levels; level++ )
        {
            Composition* next = level + 1 == levels ? inner : document.assets()->add_comp_no_undo();
            for ( int copy = 0; copy < 2; copy++ )
            {
                auto shown = std::make_unique<PreCompLayer>(&document);
                shown->size.set(QSizeF(40, 40));
                EXPECT_TRUE(shown->composition.set(next));
                current->shapes.insert(std::move(shown), -1);
            }
            current = next;
        }
    };

    main->shapes.remove(main->shapes.find_index(layer));
    chain(main, 4);
    EXPECT_EQ(render().pixelColor(15, 15), QColor(255, 0, 0));

    Composition* deep = document.assets()->add_comp_no_undo();
    deep->width.set(40);
    deep->height.set(40);
    chain(deep, 30);
    QStringList warnings;
    const auto connection = QObject::connect(
        &kelvane::app::log::Logger::instance(), &kelvane::app::log::Logger::logged,
        [&](const kelvane::app::log::LogLine& line) { warnings.push_back(line.message); });
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        deep->paint(&painter, 0, VisualNode::Render);
    }
    QObject::disconnect(connection);
    // Each of the two layers at the top stopped at its budget, and said so once.
    const QString stopped = QStringLiteral(
        "Pre-compositions nest too many times over; the drawing stops after 100000 of them");
    EXPECT_EQ(warnings, QStringList({stopped, stopped}));
}
