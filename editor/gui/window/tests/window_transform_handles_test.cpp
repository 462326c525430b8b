// The transform editor's handles dragged on the window's own canvas, on shapes the user drew
// and on layers of an opened drawing.
#include <cmath>
#include <functional>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/transform_graphics_item.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/graphics/tests/support/view_input.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "shapes_window.hpp"
#include "window_test_support.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using kelvane::gui::graphics::TransformGraphicsItem;
using kelvane::gui::graphics::test::view_point;

namespace {

constexpr double pi = 3.14159265358979323846;

class WindowTransformHandles : public testing::Test
{
protected:
    WindowTransformHandles()
    {
        window.resize(1280, 900);
        window.show();
        test::process_until_idle();
        canvas = window.findChild<Canvas*>();
        scene = canvas ? qobject_cast<graphics::DocumentScene*>(canvas->scene()) : nullptr;
        fit();
    }

    /// The whole composition in view, once the docks have their sizes.
    void fit()
    {
        if ( !canvas )
            return;
        canvas->view_fit();
        test::process_until_idle();
    }

    /// A drag of the left button through view points, as the window system delivers it.
    void drag(const std::vector<QPoint>& path)
    {
        QWidget* viewport = canvas->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, path.front());
        for ( std::size_t i = 1; i < path.size(); i++ )
            QTest::mouseMove(viewport, path[i]);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, path.back());
        test::process_until_idle();
    }

    /// Picks a tool as a click on its button does.
    static void use_tool(const char* id)
    {
        tools::Tool* tool = tools::Registry::instance().tool(QString::fromLatin1(id));
        ASSERT_NE(tool, nullptr) << id;
        tool->get_action()->trigger();
    }

    /// The editor of the node's transform, with the node selected as a click selects it.
    TransformGraphicsItem* transform_editor(model::VisualNode* node)
    {
        use_tool("select");
        scene->user_select({node}, graphics::DocumentScene::Replace);
        test::process_until_idle();
        QGraphicsItem* root = scene->get_editor(node);
        if ( !root )
            return nullptr;
        for ( QGraphicsItem* child : root->childItems() )
            if ( auto editor = dynamic_cast<TransformGraphicsItem*>(child) )
                return editor;
        return nullptr;
    }

    /// The point the node turns around, on the canvas.
    static QPointF pivot(model::Group* node)
    {
        return node->transform_matrix(node->time()).map(node->transform->anchor_point.get());
    }

    /// Presses the pointer on the rotation handle's marker and takes it a quarter turn
    /// clockwise round the pivot, in small steps, as a hand does.
    void quarter_turn(TransformGraphicsItem* editor, model::Group* node)
    {
        graphics::MoveHandle* handle = editor->handle(TransformGraphicsItem::Rot);
        const QPoint start = view_point(canvas, handle->scenePos()) + handle->offset().toPoint();
        const QPointF centre = view_point(canvas, pivot(node));
        const QPointF arm = QPointF(start) - centre;
        std::vector<QPoint> path{start};
        const int steps = 30;
        for ( int i = 1; i <= steps; i++ )
        {
            const double angle = pi / 2 * i / steps;
            path.push_back((centre + QPointF(arm.x() * std::cos(angle) - arm.y() * std::sin(angle),
                                             arm.x() * std::sin(angle) + arm.y() * std::cos(angle)))
                               .toPoint());
        }
        drag(path);
    }

    void expect_quarter_turn(model::Group* node)
    {
        ASSERT_NE(node, nullptr);
        TransformGraphicsItem* editor = transform_editor(node);
        ASSERT_NE(editor, nullptr);
        const QPointF before = pivot(node);
        quarter_turn(editor, node);
        EXPECT_NEAR(node->transform->rotation.get(), 90, 1);
        const QPointF after = pivot(node);
        EXPECT_NEAR(after.x(), before.x(), 0.5);
        EXPECT_NEAR(after.y(), before.y(), 0.5);
        EXPECT_EQ(node->document()->undo_stack().undoText(), "rotation");
    }

    QTemporaryDir dir;
    KelvaneWindow window{false, false};
    Canvas* canvas = nullptr;
    graphics::DocumentScene* scene = nullptr;
};

TEST_F(WindowTransformHandles, TheRotationHandleTurnsADrawnEllipseWithThePointer)
{
    ASSERT_NE(scene, nullptr);
    use_tool("draw-ellipse");
    const QPoint from = view_point(canvas, QPointF(150, 150));
    const QPoint to = view_point(canvas, QPointF(350, 250));
    drag({from, (from + to) / 2, to});
    expect_quarter_turn(qobject_cast<model::Group*>(window.current_document_node()));
}

TEST_F(WindowTransformHandles, TheRotationHandleTurnsAnImportedLayerWithThePointer)
{
    ASSERT_NE(scene, nullptr);
    // The layer's anchor is its origin, up and left of the rectangle it holds.
    const QString svg = dir.filePath("layer.svg");
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="400" height="300">
<g id="turned" inkscape:groupmode="layer" transform="translate(40 30)"><rect x="150" y="100" width="120" height="60" fill="red"/></g>
</svg>)svg");
    file.close();
    test::ModalAnswer<QDialog> accept([](QDialog* dialog) { dialog->accept(); });
    window.document_open(svg);
    test::process_until_idle();
    fit();
    model::Composition* comp = window.current_composition();
    ASSERT_NE(comp, nullptr);
    ASSERT_EQ(comp->shapes.size(), 1);
    auto top = qobject_cast<model::Layer*>(comp->shapes[0]);
    ASSERT_NE(top, nullptr);
    ASSERT_GE(top->shapes.size(), 1);
    auto layer = qobject_cast<model::Layer*>(top->shapes[0]);
    ASSERT_NE(layer, nullptr) << "the drawing's layer comes in as a layer";
    expect_quarter_turn(layer);
}

} // namespace
