/*
 * Reuses the rectangle tool's drag to draw an ellipse. The inherited rectangle is the bounding box
 * both for the preview and for the shape made when the drag completes.
 */
#include "ellipse_tool.hpp"

#include <limits>

#include <QGraphicsView>

#include "editor/core/model/shapes/ellipse.hpp"
#include "registry.hpp"

namespace kelvane::gui::tools {

namespace {

AutoRegister<EllipseTool> registration(2, std::numeric_limits<int>::min() + 1);

} // namespace

QString EllipseTool::id() const
{
    return QStringLiteral("draw-ellipse");
}

QIcon EllipseTool::icon() const
{
    return QIcon::fromTheme(QStringLiteral("draw-ellipse"));
}

QString EllipseTool::name() const
{
    return QObject::tr("Ellipse");
}

QKeySequence EllipseTool::key_sequence() const
{
    return QKeySequence(QObject::tr("F5"), QKeySequence::PortableText);
}

int EllipseTool::group() const
{
    return 2;
}

void EllipseTool::paint(const PaintEvent& event)
{
    // Without a running drag there is no rectangle to preview.
    if ( !dragging || !event.view )
        return;
    QPainterPath path;
    path.addEllipse(rect);
    // The rectangle is in scene coordinates, so the path is mapped to the viewport before it is
    // drawn.
    draw_shape(event, event.view->viewportTransform().map(path));
}

void EllipseTool::on_drag_complete(const MouseEvent& event)
{
    create_box_shape<model::Ellipse>(QObject::tr("Draw Ellipse"), event);
}

} // namespace kelvane::gui::tools
