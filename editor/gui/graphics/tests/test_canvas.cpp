/*
 * Runs a real canvas window over a small document and checks zoom, rotation, scrolling, input
 * routing and painting from the outside. The fixture links manager, scene, recording tool and
 * canvas; tests then send events to the viewport or call the canvas, and read the result from its
 * transform, its signals, the tool's list or grabbed pixels. Positions are mostly compared on
 * screen through on_screen(), which includes scrolling, while the canvas transform alone does not.
 * The painting tests need the event loop to run before they read pixels.
 */
#include <cmath>

#include <QApplication>
#include <QBackingStore>
#include <QMimeData>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "support/paint_log.hpp"
#include "support/recording_tool.hpp"
#include "support/test_selection_manager.hpp"
#include "support/view_input.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics::test;

namespace {

// A full turn in radians.
constexpr double tau = 6.283185307179586;

/// An 800 x 600 canvas on a scene showing a 512 x 512 composition, with a recording tool.
class CanvasTest : public testing::Test
{
protected:
    CanvasTest()
    {
        manager.composition->width.set(512);
        manager.composition->height.set(512);
        // The scene and the canvas target share the manager's document and composition, so what is
        // edited through the manager is what the canvas shows.
        scene.set_document(manager.document());
        scene.set_composition(manager.composition);
        canvas.setScene(&scene);
        canvas.set_tool_target(&manager);
        canvas.set_active_tool(&tool);
        canvas.resize(800, 600);
        canvas.show();
        // Making the tool active writes "enable" into its list; clearing it lets each test begin
        // with an empty one.
        tool.calls.clear();
    }

    /// Where a scene point shows on the viewport.
    QPointF on_screen(const QPointF& scene_point) const
    {
        // The viewport transform joins the view's matrix with its scroll offset and keeps
        // fractions, unlike mapFromScene, which rounds to whole pixels.
        return canvas.viewportTransform().map(scene_point);
    }

    // Members are destroyed in reverse order, so the canvas goes before the tool, scene and
    // manager whose addresses it was given.
    TestSelectionManager manager;
    graphics::DocumentScene scene;
    RecordingTool tool;
    Canvas canvas;
};

// A graphics view scrolls by whole pixels, so the default tolerance allows for a shift of less
// than one pixel.
void expect_near_point(const QPointF& actual, const QPointF& expected, double tolerance = 0.75)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST_F(CanvasTest, ViewFitScalesTheCompositionIntoTheView)
{
    QSignalSpy zoomed(&canvas, &Canvas::zoomed);
    QSignalSpy rotated(&canvas, &Canvas::rotated);
    // Start from a turned view, so that the fit has a rotation to undo.
    canvas.set_rotation(1);
    canvas.view_fit();
    // The fit leaves 64 units in all around the composition: 512 + 64 = 576. Height limits it, as
    // 600 / 576 is less than 800 / 576.
    EXPECT_DOUBLE_EQ(canvas.get_zoom_factor(), 600.0 / 576.0);
    EXPECT_DOUBLE_EQ(canvas.get_rotation(), 0);
    // The fit may emit more than once on the way, so just the last value of each signal is
    // checked.
    ASSERT_GE(rotated.count(), 1);
    EXPECT_EQ(rotated.last()[0].toDouble(), 0);
    ASSERT_GE(zoomed.count(), 1);
    EXPECT_DOUBLE_EQ(zoomed.last()[0].toDouble(), 600.0 / 576.0);
    // The composition's centre is in the middle of the view.
    expect_near_point(on_screen(QPointF(255, 255)), QPointF(400, 300), 1.5);

    // Without a composition the view resets to zoom 1.
    manager.set_current_composition(nullptr);
    // The scene still has its composition; it is the manager's null that the fit goes by here.
    canvas.view_fit();
    EXPECT_EQ(canvas.get_zoom_factor(), 1);
    EXPECT_EQ(canvas.transform(), QTransform());
}

// A composition far wider than the view, fitted while the view looks at one corner: it is
// scaled into the view and centred, not pushed against the scene's edge.
TEST_F(CanvasTest, ViewFitCentresACompositionManyViewsWide)
{
    canvas.resize(188, 575);
    manager.composition->width.set(5010);
    manager.composition->height.set(2010);
    canvas.centerOn(QPointF(0, 0));
    canvas.view_fit();
    // The width limits the zoom here: 188 / (5010 + 64) is about 0.037, against 575 / (2010 + 64),
    // about 0.277.
    const double zoom = 188.0 / 5074.0;
    EXPECT_DOUBLE_EQ(canvas.get_zoom_factor(), zoom);
    expect_near_point(on_screen(QPointF(2504, 1004)), QPointF(94, 287.5), 1.5);
    // At this zoom the composition is about 185.6 pixels wide in a view of 188, leaving little
    // more than a pixel on each side, so a slight push to one side would show.
    const QRectF shown = canvas.viewportTransform().mapRect(QRectF(0, 0, 5010, 2010));
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), canvas.viewport()->width());
}

TEST_F(CanvasTest, WheelStepsAndZoomBounds)
{
    canvas.reset_zoom();
    // Begin at exactly 1, so that the zoom after n steps out is 0.8 to the power n.
    canvas.set_zoom(1);
    ASSERT_DOUBLE_EQ(canvas.get_zoom_factor(), 1);
    QPoint centre(400, 300);
    for ( int i = 0; i < 10; i++ )
        wheel(&canvas, centre, QPoint(0, -120));
    EXPECT_NEAR(canvas.get_zoom_factor(), std::pow(0.8, 10), 1e-9);

    // These steps would lead to 0.8^50. The zoom stops at 0.8^20, about 0.0115, because the next
    // step would give about 0.0092: a step past the bound is refused, not cut down to 0.01.
    for ( int i = 0; i < 40; i++ )
        wheel(&canvas, centre, QPoint(0, -120));
    // 0.8^20 is the last step above 0.01.
    EXPECT_NEAR(canvas.get_zoom_factor(), std::pow(0.8, 20), 1e-9);

    // A direct request below the bound is ignored too and leaves the zoom where it was.
    canvas.set_zoom(0.005);
    EXPECT_NEAR(canvas.get_zoom_factor(), std::pow(0.8, 20), 1e-9);

    // A purely horizontal wheel zooms in; the upper bound holds as the lower one does.
    canvas.set_zoom(1);
    for ( int i = 0; i < 40; i++ )
        wheel(&canvas, centre, QPoint(120, 0));
    EXPECT_LE(canvas.get_zoom_factor(), Canvas::max_zoom);
    // A step in multiplies by 1.25, so a zoom above this value has no room for another whole step.
    EXPECT_GT(canvas.get_zoom_factor(), Canvas::max_zoom / 1.25);
    canvas.set_zoom(Canvas::max_zoom * 2);
    EXPECT_LE(canvas.get_zoom_factor(), Canvas::max_zoom);
}

TEST_F(CanvasTest, ZoomKeepsTheAnchorInPlace)
{
    canvas.set_zoom(1);
    const QPointF anchor(100, 80);
    const QPointF before = on_screen(anchor);
    QSignalSpy zoomed(&canvas, &Canvas::zoomed);
    // The anchor is a scene point: it must stay at the same screen position while everything
    // around it doubles in size, and the change must be announced once.
    canvas.set_zoom_anchor(2, anchor);
    EXPECT_DOUBLE_EQ(canvas.get_zoom_factor(), 2);
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_DOUBLE_EQ(zoomed[0][0].toDouble(), 2);
    expect_near_point(on_screen(anchor), before);
    canvas.set_zoom(4);
    EXPECT_DOUBLE_EQ(canvas.get_zoom_factor(), 4);
}

TEST_F(CanvasTest, SceneRectGrowsToCoverTheViewAndNeverShrinks)
{
    // The part of the scene in view, as an upright rectangle; with the view turned, it is the box
    // around the turned viewport and so larger than the view itself.
    auto visible = [this] { return canvas.mapToScene(canvas.viewport()->rect()).boundingRect(); };
    QRectF previous = canvas.sceneRect();
    for ( int i = 0; i < 4; i++ )
    {
        canvas.zoom_out();
        EXPECT_TRUE(canvas.sceneRect().contains(previous));
        // One unit of slack on each side takes up the rounding of viewport pixels.
        EXPECT_TRUE(canvas.sceneRect().adjusted(-1, -1, 1, 1).contains(visible()));
        previous = canvas.sceneRect();
    }
    // Scrolling sideways must extend the rect just as zooming out does, and must keep all that it
    // covered before.
    canvas.translate_view(QPointF(-200, 120));
    EXPECT_TRUE(canvas.sceneRect().contains(previous));
    EXPECT_TRUE(canvas.sceneRect().adjusted(-1, -1, 1, 1).contains(visible()));
    canvas.set_rotation(1);
    EXPECT_TRUE(canvas.sceneRect().adjusted(-1, -1, 1, 1).contains(visible()));
}

TEST_F(CanvasTest, SceneKeepsTheViewsRectOnceTheViewHasItsOwn)
{
    // Fitted at its first size, the view has a rect of its own, which the scene takes.
    EXPECT_EQ(scene.sceneRect(), canvas.sceneRect());
    // A shape far outside adds an item, which the scene does not measure to grow its rect.
    auto rect = std::make_unique<model::Rect>(manager.document());
    rect->position.set(QPointF(50000, 50000));
    rect->size.set(QSizeF(10, 10));
    manager.composition->shapes.insert(std::move(rect));
    // Lets queued scene work run, so that a late growth of the rect would show in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(scene.sceneRect(), canvas.sceneRect());
    EXPECT_FALSE(canvas.sceneRect().contains(QPointF(50000, 50000)));
    // When the view enlarges its rect, the scene has to take over the new one.
    canvas.zoom_out();
    EXPECT_EQ(scene.sceneRect(), canvas.sceneRect());
}

TEST_F(CanvasTest, RotationWrapsIntoOneTurn)
{
    QSignalSpy rotated(&canvas, &Canvas::rotated);
    // 7 radians is more than one turn and wraps to about 0.717; the signal carries the wrapped
    // value, not the one asked for.
    canvas.set_rotation(7);
    EXPECT_NEAR(canvas.get_rotation(), 7 - tau, 1e-9);
    ASSERT_EQ(rotated.count(), 1);
    EXPECT_NEAR(rotated[0][0].toDouble(), 7 - tau, 1e-9);
    // Negative angles wrap upwards: -1 becomes about 5.283.
    canvas.set_rotation(-1);
    EXPECT_NEAR(canvas.get_rotation(), tau - 1, 1e-9);
    canvas.reset_rotation();
    EXPECT_NEAR(canvas.get_rotation(), 0, 1e-9);
}

TEST_F(CanvasTest, FlipTwiceRestoresTheViewUnderRotation)
{
    // With the view turned, a flip along the scene's own axis would also move points up or down on
    // screen, which the check on y would catch.
    canvas.set_rotation(0.7);
    const QTransform before = canvas.transform();
    const QPointF probe(300, 200);
    const QPointF probe_before = on_screen(probe);
    canvas.flip_horizontal();
    // The mirror axis is vertical on screen: a point moves sideways only.
    const QPointF centre_scene = canvas.mapToScene(QPoint(400, 300));
    const QPointF centre_screen = on_screen(centre_scene);
    const QPointF flipped = on_screen(probe);
    EXPECT_NEAR(flipped.y(), probe_before.y(), 0.5);
    // A point at distance d to one side of the centre must land at distance d on the other side.
    EXPECT_NEAR(flipped.x() - centre_screen.x(), -(probe_before.x() - centre_screen.x()), 0.5);
    canvas.flip_horizontal();
    const QTransform after = canvas.transform();
    // The four matrix terms must return almost exactly; the scroll offset is checked through the
    // probe point, to within a pixel.
    EXPECT_NEAR(after.m11(), before.m11(), 1e-9);
    EXPECT_NEAR(after.m12(), before.m12(), 1e-9);
    EXPECT_NEAR(after.m21(), before.m21(), 1e-9);
    EXPECT_NEAR(after.m22(), before.m22(), 1e-9);
    expect_near_point(on_screen(probe), probe_before);
}

TEST_F(CanvasTest, MiddleButtonGesturesNeverReachTheTool)
{
    canvas.set_zoom(1);
    const QPoint start(200, 200);
    const QPointF grabbed = canvas.mapToScene(start);
    const QRectF scene_rect = canvas.sceneRect();
    // The scene point under the press must follow the pointer by the full (60, 40), across both
    // moves.
    mouse_drag(&canvas, {start, start + QPoint(30, 20), start + QPoint(60, 40)}, Qt::MiddleButton);
    expect_near_point(on_screen(grabbed), QPointF(start + QPoint(60, 40)));
    EXPECT_TRUE(canvas.sceneRect().contains(scene_rect));
    EXPECT_TRUE(tool.calls.isEmpty()) << tool.calls.join(", ").toStdString();

    // Ctrl: 256 pixels down zoom five-fold.
    mouse_drag(&canvas, {start, start + QPoint(0, 128), start + QPoint(0, 256)}, Qt::MiddleButton,
               Qt::ControlModifier);
    EXPECT_NEAR(canvas.get_zoom_factor(), 5, 1e-6);

    // Shift: within 4 pixels nothing turns; a quarter turn about the press point turns a quarter.
    const double rotation = canvas.get_rotation();
    // The farthest point is (3, 2) from the press, about 3.6 pixels away and so within the limit
    // of 4.
    mouse_drag(&canvas, {start, start + QPoint(3, 0), start + QPoint(3, 2)}, Qt::MiddleButton,
               Qt::ShiftModifier);
    EXPECT_EQ(canvas.get_rotation(), rotation);
    // Seen from the press point, the pointer goes from the right (50, 0) to straight below (0,
    // 50), which is a quarter turn. The expected angle is wrapped as the canvas wraps it.
    mouse_drag(&canvas, {start, start + QPoint(50, 0), start + QPoint(0, 50)}, Qt::MiddleButton,
               Qt::ShiftModifier);
    EXPECT_NEAR(canvas.get_rotation(), std::fmod(rotation + tau / 4, tau), 1e-6);
    EXPECT_TRUE(tool.calls.isEmpty());

    // A middle double click does reach the tool.
    QTest::mouseDClick(canvas.viewport(), Qt::MiddleButton, Qt::NoModifier, start);
    // The 4 is the value of Qt::MiddleButton. The list is searched for this line, not compared as
    // a whole.
    EXPECT_TRUE(tool.calls.contains(QStringLiteral("double 4 %1,%2")
                                        .arg(canvas.mapToScene(start).x())
                                        .arg(canvas.mapToScene(start).y())))
        << tool.calls.join(", ").toStdString();
}

TEST_F(CanvasTest, ToolGetsOtherInputInSceneCoordinates)
{
    canvas.set_zoom(1);
    const QPoint at(100, 120);
    const QPointF scene_at = canvas.mapToScene(at);
    mouse_drag(&canvas, {at, at + QPoint(10, 0)});
    QTest::keyClick(&canvas, Qt::Key_A);
    const QPointF moved = canvas.mapToScene(at + QPoint(10, 0));
    // A move carries no causing button, hence its 0, and the release repeats the last point of the
    // drag. The numbers are formatted by the same arg defaults as in the tool, so that the texts
    // match.
    const QStringList expected{
        QStringLiteral("press 1 %1,%2").arg(scene_at.x()).arg(scene_at.y()),
        QStringLiteral("move 0 %1,%2").arg(moved.x()).arg(moved.y()),
        QStringLiteral("release 1 %1,%2").arg(moved.x()).arg(moved.y()),
        QStringLiteral("key %1").arg(int(Qt::Key_A)),
        QStringLiteral("key up %1").arg(int(Qt::Key_A)),
    };
    EXPECT_EQ(tool.calls, expected);
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);

    RecordingTool other;
    canvas.set_active_tool(&other);
    // Changing tools tells the old one that it is disabled and the new one that it is enabled.
    EXPECT_EQ(tool.calls.last(), "disable");
    EXPECT_EQ(other.calls, QStringList{"enable"});
    emit other.cursor_changed(Qt::PointingHandCursor);
    EXPECT_EQ(canvas.cursor().shape(), Qt::PointingHandCursor);
    // The first tool is no longer active, so its cursor must not replace the one set by the
    // second.
    emit tool.cursor_changed(Qt::WaitCursor);
    EXPECT_EQ(canvas.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CanvasTest, TwoFingerPinchZoomsAndPanMoves)
{
    canvas.set_zoom(1);
    QPointingDevice* device = QTest::createTouchDevice();
    QWidget* viewport = canvas.viewport();
    // Each statement sends one touch event, when the temporary sequence object is destroyed at its
    // end; press, move and release therefore need statements of their own.
    QTest::touchEvent(viewport, device).press(0, QPoint(300, 300)).press(1, QPoint(400, 300));
    QTest::touchEvent(viewport, device).move(0, QPoint(250, 300)).move(1, QPoint(450, 300));
    QTest::touchEvent(viewport, device).release(0, QPoint(250, 300)).release(1, QPoint(450, 300));
    // The fingers go from 100 to 200 pixels apart, which doubles the zoom.
    EXPECT_NEAR(canvas.get_zoom_factor(), 2, 1e-6);

    const double zoom = canvas.get_zoom_factor();
    const QPointF probe = canvas.mapToScene(QPoint(400, 300));
    QTest::touchEvent(viewport, device).press(0, QPoint(300, 300)).press(1, QPoint(400, 300));
    // Both fingers move 20 pixels to the right and stay 100 apart, so the view must move without
    // zooming.
    QTest::touchEvent(viewport, device).move(0, QPoint(320, 300)).move(1, QPoint(420, 300));
    QTest::touchEvent(viewport, device).release(0, QPoint(320, 300)).release(1, QPoint(420, 300));
    EXPECT_NEAR(canvas.get_zoom_factor(), zoom, 1e-9);
    // The probe started at x = 400; the extra half pixel keeps rounding from passing as movement.
    EXPECT_GT(on_screen(probe).x(), 400.5);
}

TEST_F(CanvasTest, OnlyAssetUuidsMayBeDropped)
{
    QSignalSpy dropped(&canvas, &Canvas::dropped);
    auto try_drop = [this](const QMimeData& data) {
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(canvas.viewport(), &enter);
        // As in a real drag, the drop is sent only after the enter event has been accepted.
        if ( !enter.isAccepted() )
            return false;
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.viewport(), &drop);
        return true;
    };
    canvas.setAcceptDrops(true);
    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(try_drop(text));
    QMimeData asset;
    asset.setData("application/x.kelvane-asset-uuid", QUuid::createUuid().toRfc4122());
    EXPECT_TRUE(try_drop(asset));
    // Just the asset drop is announced; the refused text leaves no signal.
    ASSERT_EQ(dropped.count(), 1);
}

TEST_F(CanvasTest, FrameTurnsRedInRecordMode)
{
    canvas.resize(200, 150);
    // Takes a pixel from the middle of the top row, where the frame is drawn.
    auto frame_pixel = [this] {
        const QImage image = canvas.grab().toImage();
        return image.pixelColor(image.width() / 2, 0);
    };
    const QColor normal = frame_pixel();
    manager.document()->set_record_to_keyframe(true);
    const QColor recording = frame_pixel();
    // The colours are compared with each other and not with fixed values, so the test does not
    // depend on the exact shade of the frame.
    EXPECT_GT(recording.red(), normal.red());
    EXPECT_LT(recording.green(), normal.green());
}

TEST_F(CanvasTest, FocusRepaintsTheFrameAloneInItsNewColour)
{
    // A red shape reaching past the composition to the view's corners: the frame's line runs
    // over what the composition paints past its edges.
    auto fill = static_cast<model::Fill*>(
        manager.composition->shapes.insert(std::make_unique<model::Fill>(manager.document())));
    fill->color.set(QColor(200, 30, 30));
    auto rect = static_cast<model::Rect*>(
        manager.composition->shapes.insert(std::make_unique<model::Rect>(manager.document())));
    rect->size.set(QSizeF(4000, 4000));
    const QRect whole = canvas.viewport()->rect();
    canvas.activateWindow();
    // A widget has keyboard focus only while its window is active, so the focus checks below would
    // fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));
    PaintLog log;
    canvas.viewport()->installEventFilter(&log);
    // Reads the window's own pixels, since grab() would paint the widget again and hide what a
    // partial repaint left out. The cast needs a backing store that paints into a QImage.
    auto buffer = [this] { return static_cast<QImage*>(canvas.backingStore()->paintDevice()); };
    for ( bool recording : {false, true} )
    {
        manager.document()->set_record_to_keyframe(recording);
        for ( bool focused : {true, false} )
        {
            auto focus = [this](bool on) { on ? canvas.setFocus() : canvas.clearFocus(); };
            // Puts the canvas into the opposite focus state and paints it in full, so that the
            // change measured next starts from a settled picture.
            focus(!focused);
            QApplication::processEvents();
            canvas.viewport()->repaint();
            QApplication::processEvents();
            // A deep copy, because the next paint writes into the same buffer.
            const QImage before = buffer()->copy();
            const QRegion region = log.painted_after([&] { focus(focused); });
            ASSERT_EQ(canvas.hasFocus(), focused);
            ASSERT_FALSE(region.isEmpty()) << recording << focused;
            // The region must leave out the centre of the viewport: a focus change repaints the
            // frame, not the scene.
            EXPECT_FALSE(region.contains(whole.center())) << recording << focused;
            const QImage repainted = buffer()->copy();
            EXPECT_NE(repainted, before) << recording << focused;
            canvas.viewport()->repaint();
            // A full repaint must change nothing more. If the partial one had left old frame
            // pixels behind, or painted the line twice over the shape, the two pictures would
            // differ.
            EXPECT_EQ(repainted, *buffer()) << recording << focused;
        }
    }
}

/// The canvas at zoom 1 without rotation shows what rendering the composition gives.
TEST_F(CanvasTest, GrabMatchesTheRenderedComposition)
{
    model::Document* doc = manager.document();
    model::Composition* comp = manager.composition;
    // The back rectangle is centred on (60, 45) with size 120 x 90, so it fills this frame
    // exactly.
    comp->width.set(120);
    comp->height.set(90);
    auto add = [&](std::unique_ptr<model::ShapeElement> element) {
        comp->shapes.insert(std::move(element), -1);
    };
    auto fill = std::make_unique<model::Fill>(doc);
    fill->color.set(QColor(20, 120, 220));
    auto fill_back = std::make_unique<model::Fill>(doc);
    fill_back->color.set(QColor(240, 200, 40));
    auto back = std::make_unique<model::Rect>(doc);
    back->position.set(QPointF(60, 45));
    back->size.set(QSizeF(120, 90));
    auto front = std::make_unique<model::Rect>(doc);
    front->position.set(QPointF(50, 40));
    front->size.set(QSizeF(50, 30));
    // Each fill paints the shapes after it; the back rectangle covers the whole frame.
    add(std::move(fill));
    add(std::move(front));
    add(std::move(fill_back));
    add(std::move(back));

    canvas.resize(300, 240);
    // The fit clears any rotation and the anchored zoom then sets the scale to 1, so that one
    // scene unit is one view pixel.
    canvas.view_fit();
    canvas.set_zoom_anchor(1, QPointF(0, 0));
    ASSERT_DOUBLE_EQ(canvas.get_zoom_factor(), 1);
    QApplication::processEvents();

    const QImage grabbed = canvas.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage rendered =
        comp->render_image(0, comp->size(), QColor()).convertToFormat(QImage::Format_ARGB32);
    // Where the composition's corner lies in the grabbed image, which has more pixels than the
    // view on a scaled screen.
    const QPointF origin = on_screen(QPointF(0, 0)) * grabbed.devicePixelRatio();
    int compared = 0, differing = 0;
    // Two pixels are left out at each edge, where the frame's outline may blend with its
    // surroundings. That leaves 116 x 86 = 9976 pixels to compare.
    for ( int y = 2; y < rendered.height() - 2; y++ )
    {
        for ( int x = 2; x < rendered.width() - 2; x++ )
        {
            QColor expected = rendered.pixelColor(x, y);
            QColor actual = grabbed.pixelColor(int(std::lround(origin.x())) + x,
                                               int(std::lround(origin.y())) + y);
            compared++;
            int diff = std::abs(expected.red() - actual.red()) +
                       std::abs(expected.green() - actual.green()) +
                       std::abs(expected.blue() - actual.blue());
            // The differences of the three channels are added up, so small rounding in blending
            // does not count as a mismatch.
            if ( diff > 24 )
                differing++;
        }
    }
    ASSERT_GT(compared, 5000);
    // Edges of the front rectangle may fall half a pixel apart.
    EXPECT_LT(differing, compared / 50) << differing << " of " << compared;
}

} // namespace
