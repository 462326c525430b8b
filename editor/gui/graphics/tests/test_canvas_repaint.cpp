// The canvas repainted in a real window fills its shapes straight into the window's buffer
// (the direct fill), and the pixels it leaves there are the ones the painter alone leaves:
// over the whole view and within small exposed rectangles, at every zoom, scroll and turn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "support/canvas_setup.hpp"
#include "support/recording_tool.hpp"
#include "support/test_selection_manager.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics::test;
using kelvane::model::DirectFillSwitch;

namespace {

/// Many small shapes under one fill, gradients, a stroke and a masked layer, on a canvas that
/// sits away from the corner of its window, so that its painter is moved into the window's
/// buffer.
class CanvasRepaintTest : public testing::Test
{
protected:
    CanvasRepaintTest()
    {
        doc = manager.document();
        comp = manager.composition;
        comp->width.set(360);
        comp->height.set(280);
        build_scene();

        tool.record_moves = false;
        canvas = add_canvas_to(window, QRect(37, 23, 420, 330), scene, manager, tool);
        window.resize(500, 380);
        show_painted(window);
    }

    ~CanvasRepaintTest() override { DirectFillSwitch::allowed = true; }

    template <class T>
    T* add(model::ShapeListProperty& list)
    {
        return static_cast<T*>(list.insert(std::make_unique<T>(doc), -1));
    }

    model::Rect* add_rect(model::ShapeListProperty& list, const QRectF& box)
    {
        auto* rect = add<model::Rect>(list);
        rect->position.set(box.center());
        rect->size.set(box.size());
        return rect;
    }

    model::Ellipse* add_ellipse(model::ShapeListProperty& list, const QRectF& box)
    {
        auto* ellipse = add<model::Ellipse>(list);
        ellipse->position.set(box.center());
        ellipse->size.set(box.size());
        return ellipse;
    }

    void build_scene()
    {
        // Each styler paints the shapes after it in its list.
        auto* crowd = add<model::Group>(comp->shapes);
        add<model::Fill>(crowd->shapes)->color.set(QColor(30, 140, 210, 200));
        for ( int i = 0; i < 600; i++ )
        {
            const QRectF box(4 + i % 30 * 11.7, 4 + i / 30 * 13.3, 8.3, 9.1);
            if ( i % 3 )
                add_rect(crowd->shapes, box);
            else
                add_ellipse(crowd->shapes, box);
        }

        model::GradientColors* colors = doc->assets()->add_gradient_colors();
        colors->colors.set(
            {{0, QColor(250, 40, 20)}, {0.4, QColor(40, 220, 60, 160)}, {1, QColor(20, 30, 240)}});
        model::Gradient* gradient = doc->assets()->add_gradient();
        gradient->colors.set(colors);
        gradient->start_point.set(QPointF(40, 30));
        gradient->end_point.set(QPointF(300, 220));
        auto* shaded = add<model::Group>(comp->shapes);
        auto* stroke = add<model::Stroke>(shaded->shapes);
        stroke->color.set(QColor(20, 20, 20));
        stroke->width.set(3.5);
        add<model::Fill>(shaded->shapes)->use.set(gradient);
        add_ellipse(shaded->shapes, {30, 40, 170, 120});
        add_rect(shaded->shapes, {180, 150, 160, 110});

        // Shown only through its first child, an ellipse, which the rectangles cross.
        auto* masked = add<model::Layer>(comp->shapes);
        masked->animation->last_frame.set(100);
        masked->mask->mask.set(model::MaskSettings::Alpha);
        add_ellipse(masked->shapes, {120, 60, 200, 170});
        add<model::Fill>(masked->shapes)->color.set(QColor(240, 200, 40, 230));
        for ( int i = 0; i < 12; i++ )
            add_rect(masked->shapes, {100.0 + i * 20.3, 40.0 + i * 7.1, 14.5, 150});
    }

    /// The window's own buffer, which the canvas paints into.
    QImage& buffer()
    {
        QPaintDevice* device = window.backingStore()->paintDevice();
        EXPECT_EQ(device->devType(), QInternal::Image);
        return *static_cast<QImage*>(device);
    }

    /// The window's buffer after the canvas repaints the region (the whole view when empty)
    /// at once, each time over the same marked buffer, with the direct fill allowed or not;
    /// the count of fills painted directly goes to `direct`.
    QImage repainted(const QRegion& exposed, bool allowed, std::size_t* direct = nullptr)
    {
        buffer().fill(marker);
        DirectFillSwitch::allowed = allowed;
        const std::size_t before = DirectFillSwitch::painted;
        if ( exposed.isEmpty() )
            canvas->viewport()->repaint();
        else
            canvas->viewport()->repaint(exposed);
        DirectFillSwitch::allowed = true;
        if ( direct )
            *direct = DirectFillSwitch::painted - before;
        return buffer().copy();
    }

    /// Whole pixels of the window's buffer to the point (the tests also run with the screen
    /// scaled), once the window has made its buffer.
    int buffer_scale()
    {
        EXPECT_NE(window.backingStore()->paintDevice(), nullptr) << "the window was never shown";
        const int scale = int(window.devicePixelRatio());
        EXPECT_EQ(scale, window.devicePixelRatio());
        return scale;
    }

    /// A region of the view in the pixels of the window's buffer.
    QRegion in_buffer(const QRegion& exposed)
    {
        const int scale = buffer_scale();
        QRegion in_window;
        for ( const QRect& rect :
              exposed.translated(canvas->viewport()->mapTo(&window, QPoint(0, 0))) )
            in_window += QRect(rect.topLeft() * scale, rect.size() * scale);
        return in_window;
    }

    static constexpr QRgb marker = 0xffff00ffu;

    TestSelectionManager manager;
    model::Document* doc = nullptr;
    model::Composition* comp = nullptr;
    graphics::DocumentScene scene;
    RecordingTool tool;
    QWidget window;
    Canvas* canvas = nullptr;
};

TEST_F(CanvasRepaintTest, FillsDirectlyWithThePaintersPixels)
{
    struct View
    {
        const char* name;
        double zoom;
        QPointF scroll;
        double rotation;
    };
    // Zoomed in, the shapes reach past the view, which the window's buffer holds beside it.
    const View views[] = {
        {"zoom 1", 1, {0, 0}, 0},
        {"zoomed, scrolled and turned", 1.8, {50.5, 40.25}, 0.37},
        {"zoomed out and turned back", 0.55, {-30, 12.75}, -1.1},
    };
    const int scale = buffer_scale();
    ASSERT_FALSE(HasFailure());
    for ( const View& view : views )
    {
        canvas->set_zoom_anchor(view.zoom, QPointF(0, 0));
        canvas->set_rotation(view.rotation);
        // The middle of the composition is scrolled to the middle of the view, and past it.
        const QPointF middle(180, 140);
        const QPointF target = QRectF(canvas->viewport()->rect()).center() + view.scroll;
        canvas->translate(canvas->viewportTransform().inverted().map(target) - middle);
        QApplication::processEvents();

        std::size_t direct = 0;
        const QImage by_painter = repainted({}, false);
        const QImage directly = repainted({}, true, &direct);
        // RGB32 on the offscreen platform, premultiplied ARGB32 on X11.
        ASSERT_TRUE(buffer().format() == QImage::Format_RGB32 ||
                    buffer().format() == QImage::Format_ARGB32_Premultiplied)
            << buffer().format();
        // The crowd's fill, the stroke, the gradient and the masked layer's fill.
        EXPECT_EQ(direct, 4u) << view.name;
        EXPECT_EQ(differing_pixels(directly, by_painter), 0) << view.name;
        // The view covers only its widget: the rest of the window keeps the marker.
        EXPECT_EQ(directly.pixel(10, 10), marker) << view.name;
        EXPECT_NE(directly.pixel(QPoint(37 + 200, 23 + 160) * scale), marker) << view.name;

        // A small rectangle exposed alone, over the middle of the crowd, the gradients and
        // the mask's edge, then with a second one apart: not one pixel beyond them is
        // painted.
        const QRect small(canvas->mapFromScene(QPointF(150, 120)) - QPoint(28, 21), QSize(57, 43));
        for ( const QRegion& exposed : {QRegion(small), QRegion(small) + small.translated(64, 47)} )
        {
            ASSERT_TRUE(QRegion(canvas->viewport()->rect()).contains(exposed.boundingRect()))
                << view.name;
            const QImage part_by_painter = repainted(exposed, false);
            const QImage part_directly = repainted(exposed, true, &direct);
            EXPECT_GT(direct, 0u) << view.name;
            EXPECT_EQ(differing_pixels(part_directly, part_by_painter), 0)
                << view.name << ", " << exposed.rectCount() << " exposed";
            // In the buffer's pixels, where the screen has more to the point.
            const QRegion in_window = in_buffer(exposed);
            int outside_painted = 0, inside_painted = 0;
            for ( int y = 0; y < part_directly.height(); y++ )
                for ( int x = 0; x < part_directly.width(); x++ )
                    (in_window.contains(QPoint(x, y)) ? inside_painted : outside_painted) +=
                        part_directly.pixel(x, y) != marker;
            EXPECT_EQ(outside_painted, 0) << view.name << ", " << exposed.rectCount() << " exposed";
            int area = 0;
            for ( const QRect& rect : in_window )
                area += rect.width() * rect.height();
            EXPECT_EQ(inside_painted, area)
                << view.name << ", " << exposed.rectCount() << " exposed";
        }
    }
}

// Repainted through three rectangles apart (a shape's old and new places and its handles),
// the masked layer's fill is taken directly too, under the mask's clip cut by the exposed
// rectangles as the painter cuts it: the pixels are the painter's own, and none outside the
// rectangles is painted.
TEST_F(CanvasRepaintTest, FillsUnderAMaskDirectlyWithinSeveralExposedRectangles)
{
    struct View
    {
        const char* name;
        double zoom;
        double rotation;
    };
    const View views[] = {{"zoom 1", 1, 0}, {"zoomed and turned", 1.4, 0.37}};
    buffer_scale();
    ASSERT_FALSE(HasFailure());
    for ( const View& view : views )
    {
        canvas->set_zoom_anchor(view.zoom, QPointF(0, 0));
        canvas->set_rotation(view.rotation);
        canvas->centerOn(QPointF(180, 140));
        QApplication::processEvents();
        // Over the crowd, the gradients and the mask's edge; within the mask over the
        // rectangle; over the crowd alone.
        const auto around = [&](QPointF scene_point, QSize size) {
            return QRect(
                canvas->mapFromScene(scene_point) - QPoint(size.width(), size.height()) / 2, size);
        };
        const QRegion exposed = QRegion(around({150, 120}, {57, 43})) +
                                around({262, 190}, {41, 35}) + around({60, 230}, {30, 24});
        ASSERT_EQ(exposed.rectCount(), 3) << view.name;
        ASSERT_TRUE(QRegion(canvas->viewport()->rect()).contains(exposed.boundingRect()))
            << view.name;

        std::size_t direct = 0;
        const QImage by_painter = repainted(exposed, false);
        const QImage directly = repainted(exposed, true, &direct);
        // The crowd's fill, the stroke, the gradient and the masked layer's fill.
        EXPECT_EQ(direct, 4u) << view.name;
        EXPECT_EQ(differing_pixels(directly, by_painter), 0) << view.name;

        const QRegion in_window = in_buffer(exposed);
        int outside_painted = 0;
        for ( int y = 0; y < directly.height(); y++ )
            for ( int x = 0; x < directly.width(); x++ )
                outside_painted +=
                    !in_window.contains(QPoint(x, y)) && directly.pixel(x, y) != marker;
        EXPECT_EQ(outside_painted, 0) << view.name;
    }
}

} // namespace
