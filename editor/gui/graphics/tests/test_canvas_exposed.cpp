// A repaint of part of the canvas leaves out the groups that paint wholly outside it, and
// leaves the same pixels as a repaint that paints every group: for groups partly and wholly
// outside, strokes reaching in from outside (by their width, by a miter), a turned group, an
// animated shape and a masked layer, and after each change that moves a group into the part
// repainted (of a value, the time, a parent's matrix, the child list, a stroke's join, miter
// limit and cap, a mask's mode and a styler's visibility).
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_node_graphics_item.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "support/canvas_setup.hpp"
#include "support/recording_tool.hpp"
#include "support/test_selection_manager.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics::test;
using kelvane::model::DirectFillSwitch;

namespace {

/// The part of the composition repainted: the groups are placed around it.
const QRectF part(150, 100, 100, 100);

class CanvasExposedTest : public testing::Test
{
protected:
    CanvasExposedTest()
    {
        doc = manager.document();
        comp = manager.composition;
        comp->width.set(400);
        comp->height.set(300);
        comp->animation->last_frame.set(20);
        build_scene();

        tool.record_moves = false;
        canvas = add_canvas_to(window, QRect(31, 17, 460, 350), scene, manager, tool);
        window.resize(520, 390);
        show_painted(window);
        for ( QGraphicsItem* item : scene.items() )
            if ( auto found = dynamic_cast<graphics::CompositionItem*>(item) )
                composition_item = found;
    }

    template <class T>
    T* add(model::ShapeListProperty& list)
    {
        return static_cast<T*>(list.insert(std::make_unique<T>(doc), -1));
    }

    /// A group of one rectangle under a fill (and a stroke when wide).
    model::Group* add_group(model::ShapeListProperty& list, const QRectF& box, QColor color,
                            double stroke_width = 0)
    {
        auto* group = add<model::Group>(list);
        if ( stroke_width > 0 )
        {
            auto* stroke = add<model::Stroke>(group->shapes);
            stroke->color.set(QColor(20, 20, 20));
            stroke->width.set(stroke_width);
        }
        add<model::Fill>(group->shapes)->color.set(color);
        auto* rect = add<model::Rect>(group->shapes);
        rect->position.set(box.center());
        rect->size.set(box.size());
        return group;
    }

    void build_scene()
    {
        // Partly inside, wholly outside (moved in by the tests below).
        add_group(comp->shapes, {120, 120, 60, 40}, QColor(30, 140, 210));
        away = add_group(comp->shapes, {20, 20, 40, 40}, QColor(200, 60, 30));
        // A rectangle outside whose miter-joined stroke reaches in.
        add_group(comp->shapes, {257, 130, 60, 50}, QColor(90, 200, 90), 18);
        // A star below whose stroke's miter at its top point reaches up into the part.
        auto* star_group = add<model::Group>(comp->shapes);
        auto* miter = add<model::Stroke>(star_group->shapes);
        miter->color.set(QColor(120, 70, 20));
        miter->width.set(10);
        miter->join.set(model::Stroke::MiterJoin);
        miter->miter_limit.set(10);
        auto* star = add<model::PolyStar>(star_group->shapes);
        star->position.set(QPointF(232, 262));
        star->outer_radius.set(40);
        star->inner_radius.set(8);
        // A square wholly outside until turned about a point below the part.
        turned = add_group(comp->shapes, {-20, -20, 40, 40}, QColor(220, 180, 40));
        turned->transform->position.set(QPointF(200, 225));
        turned->transform->rotation.set(45);
        // Outside at the start, inside at frame 10.
        auto* moving = add_group(comp->shapes, {0, 0, 30, 30}, QColor(150, 40, 190));
        animated = static_cast<model::Rect*>(moving->shapes[1]);
        animated->position.set_keyframe(0, QPointF(340, 260));
        animated->position.set_keyframe(10, QPointF(210, 150));
        // Shown only through its ellipse, which crosses the part's lower left corner.
        auto* masked = add<model::Layer>(comp->shapes);
        masked->animation->last_frame.set(20);
        masked->mask->mask.set(model::MaskSettings::Alpha);
        auto* ellipse = add<model::Ellipse>(masked->shapes);
        ellipse->position.set(QPointF(150, 200));
        ellipse->size.set(QSizeF(90, 70));
        add_group(masked->shapes, {100, 160, 100, 80}, QColor(240, 100, 160, 220));
        // Wholly outside, in a layer moved by the tests below.
        mover = add<model::Layer>(comp->shapes);
        mover->animation->last_frame.set(20);
        add_group(mover->shapes, {300, 20, 50, 30}, QColor(60, 60, 220));
        build_changed_styles();
    }

    /// A star below the part like the one above, whose stroke the tests below change.
    model::Stroke* add_star(double x, QColor color, model::Stroke::Join join, float miter_limit)
    {
        auto* group = add<model::Group>(comp->shapes);
        auto* stroke = add<model::Stroke>(group->shapes);
        stroke->color.set(color);
        stroke->width.set(10);
        stroke->join.set(join);
        stroke->miter_limit.set(miter_limit);
        auto* star = add<model::PolyStar>(group->shapes);
        star->position.set(QPointF(x, 262));
        star->outer_radius.set(40);
        star->inner_radius.set(8);
        return stroke;
    }

    /// Groups whose styles, changed by the tests below, bring them into the part.
    void build_changed_styles()
    {
        // Stars whose points reach in by a miter once joined by one, or let reach further.
        rounded_star = add_star(175, QColor(20, 120, 120), model::Stroke::RoundJoin, 10);
        beveled_star = add_star(205, QColor(120, 20, 120), model::Stroke::MiterJoin, 1);
        // A line ending short of the part, which a square cap carries in.
        auto* line_group = add<model::Group>(comp->shapes);
        butt_line = add<model::Stroke>(line_group->shapes);
        butt_line->color.set(QColor(250, 130, 0));
        butt_line->width.set(20);
        butt_line->cap.set(model::Stroke::ButtCap);
        math::bezier::Bezier line;
        line.add_point({60, 150}).add_point({142, 150});
        add<model::Path>(line_group->shapes)->shape.set(line);
        // A layer masked by an ellipse outside the part over a rectangle inside it.
        mask_layer = add<model::Layer>(comp->shapes);
        mask_layer->animation->last_frame.set(20);
        mask_layer->mask->mask.set(model::MaskSettings::Alpha);
        auto* ellipse = add<model::Ellipse>(mask_layer->shapes);
        ellipse->position.set(QPointF(60, 280));
        ellipse->size.set(QSizeF(30, 30));
        add_group(mask_layer->shapes, {160, 175, 80, 20}, QColor(0, 90, 40));
        // A hidden fill of a rectangle inside, beside a group painting outside.
        auto* hiding = add<model::Group>(comp->shapes);
        hidden_fill = add<model::Fill>(hiding->shapes);
        hidden_fill->color.set(QColor(170, 170, 0));
        hidden_fill->visible.set(false);
        auto* inside = add<model::Rect>(hiding->shapes);
        inside->position.set(QPointF(160, 110));
        inside->size.set(QSizeF(16, 16));
        add_group(hiding->shapes, {20, 250, 20, 20}, QColor(90, 90, 90));
    }

    QImage& buffer() { return *static_cast<QImage*>(window.backingStore()->paintDevice()); }

    /// The part in the view's pixels, with a second rectangle apart when asked.
    QRegion exposed(bool two) const
    {
        const QRect first = canvas->mapFromScene(part).boundingRect();
        QRegion region(first);
        if ( two )
            region += QRect(canvas->mapFromScene(QPointF(40, 230)), QSize(30, 20));
        return region;
    }

    /// The window's buffer after the canvas repaints the region over a marked buffer, leaving
    /// out what lies outside or not; the count of fills painted goes to `fills`.
    QImage repainted(const QRegion& region, bool exposed_only, std::size_t* fills = nullptr)
    {
        buffer().fill(marker);
        composition_item->set_exposed_only(exposed_only);
        const std::size_t before = DirectFillSwitch::painted;
        canvas->viewport()->repaint(region);
        composition_item->set_exposed_only(true);
        if ( fills )
            *fills = DirectFillSwitch::painted - before;
        return buffer().copy();
    }

    /// Whether the colour shows anywhere in the image.
    static bool shows(const QImage& image, QColor color)
    {
        for ( int y = 0; y < image.height(); y++ )
            for ( int x = 0; x < image.width(); x++ )
                if ( image.pixel(x, y) == color.rgb() )
                    return true;
        return false;
    }

    static constexpr QRgb marker = 0xffff00ffu;

    TestSelectionManager manager;
    model::Document* doc = nullptr;
    model::Composition* comp = nullptr;
    model::Group* away = nullptr;
    model::Group* turned = nullptr;
    model::Rect* animated = nullptr;
    model::Layer* mover = nullptr;
    model::Stroke* rounded_star = nullptr;
    model::Stroke* beveled_star = nullptr;
    model::Stroke* butt_line = nullptr;
    model::Layer* mask_layer = nullptr;
    model::Fill* hidden_fill = nullptr;
    graphics::DocumentScene scene;
    RecordingTool tool;
    QWidget window;
    Canvas* canvas = nullptr;
    graphics::CompositionItem* composition_item = nullptr;
};

TEST_F(CanvasExposedTest, PartRepaintedLeavesOutOnlyWhatShowsNothingThere)
{
    ASSERT_NE(composition_item, nullptr);
    struct View
    {
        const char* name;
        double zoom;
        double rotation;
    };
    const View views[] = {{"zoom 1", 1, 0}, {"zoomed in and turned", 1.7, 0.4}};
    for ( const View& view : views )
    {
        canvas->set_zoom_anchor(view.zoom, QPointF(0, 0));
        canvas->set_rotation(view.rotation);
        canvas->centerOn(part.center());
        QApplication::processEvents();
        for ( bool two : {false, true} )
        {
            const QRegion region = exposed(two);
            ASSERT_TRUE(QRegion(canvas->viewport()->rect()).contains(region.boundingRect()))
                << view.name;
            std::size_t all_fills = 0, exposed_fills = 0;
            const QImage everything = repainted(region, false, &all_fills);
            const QImage only_exposed = repainted(region, true, &exposed_fills);
            EXPECT_EQ(differing_pixels(only_exposed, everything), 0) << view.name << ", " << two;
            // The group far from the part, at least, was left out.
            EXPECT_LT(exposed_fills, all_fills) << view.name << ", " << two;
        }
    }
}

TEST_F(CanvasExposedTest, ChangeMovingAGroupInIsDrawnAtItsNewPlace)
{
    ASSERT_NE(composition_item, nullptr);
    canvas->centerOn(part.center());
    QApplication::processEvents();
    struct Change
    {
        const char* name;
        QColor color;
        std::function<void()> apply;
        /// Whether the colour shows as it is: a stroke's point may cover no pixel wholly.
        bool solid = true;
    };
    const Change changes[] = {
        {"a property", QColor(200, 60, 30),
         [&] { static_cast<model::Rect*>(away->shapes[1])->position.set(QPointF(170, 170)); }},
        {"the time", QColor(150, 40, 190), [&] { doc->set_current_time(10); }},
        {"a parent's matrix", QColor(60, 60, 220),
         [&] { mover->transform->position.set(QPointF(-120, 120)); }},
        {"the child list", QColor(10, 230, 230),
         [&] {
             add_group(comp->shapes, {190, 110, 20, 20}, QColor(10, 230, 230));
         }},
        {"a stroke's join", QColor(20, 120, 120),
         [&] { rounded_star->join.set(model::Stroke::MiterJoin); }, false},
        {"a stroke's miter limit", QColor(120, 20, 120),
         [&] { beveled_star->miter_limit.set(10); }, false},
        {"a stroke's cap", QColor(250, 130, 0),
         [&] { butt_line->cap.set(model::Stroke::SquareCap); }},
        {"a mask's mode", QColor(0, 90, 40),
         [&] { mask_layer->mask->mask.set(model::MaskSettings::NoMask); }},
        {"a fill's visibility", QColor(170, 170, 0), [&] { hidden_fill->visible.set(true); }},
    };
    const QRegion region = exposed(false);
    for ( const Change& change : changes )
    {
        // Painted first where it is not, so that what the part holds has been measured.
        const QImage before = repainted(region, true);
        EXPECT_FALSE(shows(before, change.color)) << change.name;
        change.apply();
        const QImage after = repainted(region, true);
        if ( change.solid )
        {
            EXPECT_TRUE(shows(after, change.color)) << change.name;
        }
        else
        {
            EXPECT_NE(after, before) << change.name;
        }
        EXPECT_EQ(differing_pixels(after, repainted(region, false)), 0) << change.name;
    }
}

} // namespace
