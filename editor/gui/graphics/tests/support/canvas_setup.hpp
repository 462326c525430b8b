#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include "editor/core/model/shapes/rect.hpp"

#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tool.hpp"
#include "support/test_selection_manager.hpp"

namespace kelvane::gui::graphics::test {

/// Shows a canvas of the given size at zoom 1 over a scene of the manager's composition, with
/// the tool active on both, as the window sets them up.
inline void show_canvas_over(Canvas& canvas, DocumentScene& scene, TestSelectionManager& manager,
                             tools::Tool& tool, const QSize& size)
{
    scene.set_document(manager.document());
    scene.set_composition(manager.composition);
    scene.set_active_tool(&tool);
    canvas.setScene(&scene);
    canvas.set_tool_target(&manager);
    canvas.set_active_tool(&tool);
    canvas.resize(size);
    canvas.show();
    canvas.set_zoom_anchor(1, QPointF(0, 0));
}

/// A canvas over a scene of the manager's composition, with the tool active on both, made a
/// child of the window at `geometry`, where it paints into the window's own buffer.
inline Canvas* add_canvas_to(QWidget& window, const QRect& geometry, DocumentScene& scene,
                             TestSelectionManager& manager, tools::Tool& tool)
{
    scene.set_document(manager.document());
    scene.set_composition(manager.composition);
    scene.set_active_tool(&tool);
    auto canvas = new Canvas(&window);
    canvas->setScene(&scene);
    canvas->set_tool_target(&manager);
    canvas->set_active_tool(&tool);
    canvas->setGeometry(geometry);
    return canvas;
}

/// Shows the window and returns once it has painted itself into its own buffer.
inline void show_painted(QWidget& window)
{
    window.show();
    // On X11 the window's buffer is made by its first paint, once the server has shown the
    // window, which a busy machine may take a while to do.
    QDeadlineTimer deadline(10000);
    while ( !(window.windowHandle() && window.windowHandle()->isExposed()) &&
            !deadline.hasExpired() )
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    window.repaint();
    QApplication::processEvents();
}

/// The pixels that differ between two images of the same size.
inline int differing_pixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for ( int y = 0; y < a.height(); y++ )
        for ( int x = 0; x < a.width(); x++ )
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

/// Adds count rectangles to shapes in a square grid over 790 pixels from (5, 5), each 80% of its
/// cell, and gives them in their order.
inline std::vector<model::Rect*> add_rectangle_grid(model::Document* document,
                                                    model::ShapeListProperty& shapes, int count)
{
    std::vector<model::Rect*> added;
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const double cell = 790.0 / columns;
    for ( int i = 0; i < count; i++ )
    {
        auto rect = std::make_unique<model::Rect>(document);
        rect->position.set(QPointF(5 + (i % columns + 0.5) * cell, 5 + (i / columns + 0.5) * cell));
        rect->size.set(QSizeF(cell * 0.8, cell * 0.8));
        added.push_back(rect.get());
        shapes.insert(std::move(rect));
    }
    return added;
}

} // namespace kelvane::gui::graphics::test
