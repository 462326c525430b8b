// A real main window holding one layer of many small rectangles, driven through the user's own
// events: a rubber-band drag of the select tool on the canvas, Ctrl+A in the layers view,
// Delete and Ctrl+Z as keys. Each step returns once the canvas, the layers view and the
// timeline all show its result and the event loop has nothing left to do. The scale test and
// the window benchmark share it, so both time the same path.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <QAbstractProxyModel>
#include <QFile>
#include <QApplication>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QTest>
#include <QTimer>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/item_models/node_row_selection.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/timeline/timeline_treeview.hpp"
#include "editor/gui/window/kelvane_window.hpp"

namespace kelvane::test {

/// Runs the event loop until done() holds, for at most timeout_ms; returns done().
template <class Done>
bool process_until(Done done, int timeout_ms = 10000)
{
    QDeadlineTimer deadline(timeout_ms);
    while ( !done() && !deadline.hasExpired() )
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

/// Returns once every event posted so far, and those they post in turn, has been handled.
inline void process_until_idle()
{
    for ( int turn = 0; turn < 3; turn++ )
    {
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        process_until([&fired] { return fired; }, 600000);
    }
}

/// Writes an SVG of `count` small filled rectangles in a grid, wider than tall like the canvas.
/// The importer brings each in as a group holding the rectangle and its fill, as users'
/// files come in.
inline bool write_rectangles_svg(const QString& path, int count)
{
    const int rows = std::max(1, int(std::ceil(std::sqrt(count / 2.5))));
    const int columns = std::max(1, (count + rows - 1) / rows);
    QFile svg(path);
    if ( !svg.open(QIODevice::WriteOnly) )
        return false;
    svg.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                             "height=\"%2\">\n")
                  .arg(columns * 10 + 10)
                  .arg(rows * 10 + 10)
                  .toUtf8());
    for ( int i = 0; i < count; i++ )
        svg.write(QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"8\" height=\"8\" "
                                 "fill=\"red\"/>\n")
                      .arg(i % columns * 10 + 6)
                      .arg(i / columns * 10 + 6)
                      .toUtf8());
    svg.write("</svg>\n");
    return svg.error() == QFileDevice::NoError;
}

/// Rows of column 0 in a selection, counted from its ranges (QItemSelectionModel::selectedRows
/// takes far longer than the selection itself on this many rows), with the rows below closed
/// rows that wait to be selected when shown.
inline qsizetype selected_rows(const QItemSelectionModel* model)
{
    qsizetype rows = 0;
    if ( model )
        for ( const QItemSelectionRange& range : model->selection() )
            if ( range.left() == 0 )
                rows += range.height();
    if ( auto nodes = dynamic_cast<const gui::item_models::NodeRowSelection*>(model) )
        rows += qsizetype(nodes->waiting_count());
    return rows;
}

struct ShapesWindow
{
    using Clock = std::chrono::steady_clock;

    gui::KelvaneWindow window{false, false};
    model::Composition* composition = nullptr;
    gui::Canvas* canvas = nullptr;
    gui::graphics::DocumentScene* scene = nullptr;
    gui::LayerView* layers = nullptr;
    gui::CompoundTimelineWidget* timeline = nullptr;
    model::Layer* layer = nullptr;
    std::vector<model::VisualNode*> all;

    /// One layer of `count` bare rectangles, built in the window's document.
    explicit ShapesWindow(int count)
    {
        if ( !find_views() )
            return;
        // Gathered in one layer before it joins the composition: the views take the whole
        // layer in at once, and building the document is not what is measured.
        auto owned = std::make_unique<model::Layer>(window.document());
        model::Layer* built = owned.get();
        // Shown over the whole animation, as a new layer of the window gets it.
        built->animation->first_frame.set(composition->animation->first_frame.get());
        built->animation->last_frame.set(composition->animation->last_frame.get());
        // A square grid inside the composition, so one view of it shows every shape.
        const int columns = std::max(1, int(std::ceil(std::sqrt(double(count)))));
        const double cell =
            (std::min(composition->width.get(), composition->height.get()) - 10) / columns;
        for ( int i = 0; i < count; i++ )
        {
            auto rect = std::make_unique<model::Rect>(window.document());
            rect->position.set(
                QPointF(5 + (i % columns + 0.5) * cell, 5 + (i / columns + 0.5) * cell));
            rect->size.set(QSizeF(cell * 0.8, cell * 0.8));
            all.push_back(rect.get());
            built->shapes.insert(std::move(rect));
        }
        composition->shapes.insert(std::move(owned));
        process_until_idle();
        show_layer(built);
    }

    /// `count` rectangles written to an SVG file at `svg_path` and opened as a user opens
    /// it: `all` are the groups the importer made, one for each rectangle.
    ShapesWindow(const QString& svg_path, int count)
    {
        if ( !write_rectangles_svg(svg_path, count) )
            return;
        window.document_open(svg_path);
        process_until_idle();
        if ( !find_views() || composition->shapes.size() != 1 )
            return;
        auto imported = qobject_cast<model::Layer*>(composition->shapes[0]);
        if ( !imported )
            return;
        for ( model::ShapeElement* shape : imported->shapes )
            all.push_back(shape);
        show_layer(imported);
    }

    bool find_views()
    {
        window.resize(1280, 900);
        window.show();
        composition = window.current_composition();
        canvas = window.findChild<gui::Canvas*>();
        scene = canvas ? qobject_cast<gui::graphics::DocumentScene*>(canvas->scene()) : nullptr;
        layers = window.findChild<gui::LayerView*>();
        timeline = window.findChild<gui::CompoundTimelineWidget*>();
        return composition && scene && layers && layers->selectionModel() && timeline;
    }

    /// The layer open in the layers view, as a user opens it to reach its shapes, and the
    /// whole composition in view.
    void show_layer(model::Layer* shown)
    {
        auto proxy = qobject_cast<QAbstractProxyModel*>(layers->model());
        layers->expand(proxy->mapFromSource(layers->base_model()->node_index(shown)));
        // The docks have their sizes once the window is shown: fitted before the first paint,
        // the canvas is painted once, as the steps find it. A canvas that changes its size
        // meanwhile is fitted again.
        const QSize fitted = fit_for_band();
        process_until_idle();
        if ( canvas->viewport()->size() != fitted )
        {
            fit_for_band();
            process_until_idle();
        }
        layer = shown;
    }

    /// The whole composition in view, so that a drag from corner to corner of the canvas takes
    /// in every shape, and one step further out: at a hundred thousand shapes the fitted
    /// composition's margin is under two pixels, and the band starts two pixels in from the
    /// corner. The size of the canvas it is fitted to.
    QSize fit_for_band()
    {
        canvas->view_fit();
        canvas->zoom_out();
        return canvas->viewport()->size();
    }

    bool ready() const { return layer != nullptr; }

    /// The rows of the shapes in the timeline: those of the layer's row that stand for a node.
    int timeline_shape_rows() const
    {
        auto filtered = timeline->filtered_model();
        auto raw = timeline->raw_model();
        QModelIndex parent = filtered->mapFromSource(raw->object_index(layer));
        if ( !parent.isValid() )
            return -1;
        int rows = 0;
        for ( int row = 0, count = filtered->rowCount(parent); row < count; row++ )
            if ( raw->visual_node(filtered->mapToSource(filtered->index(row, 0, parent))) )
                rows++;
        return rows;
    }

    /// The nodes whose rows are selected in the layers view, or wait below closed rows to be.
    std::set<model::VisualNode*> layer_view_selection() const
    {
        std::set<model::VisualNode*> nodes = waiting_in(layers->selectionModel());
        for ( const QItemSelectionRange& range : layers->selectionModel()->selection() )
            for ( int row = range.top(); row <= range.bottom(); row++ )
                if ( auto node = layers->node(layers->model()->index(row, 0, range.parent())) )
                    nodes.insert(node);
        return nodes;
    }

    /// The nodes whose rows are selected in the timeline, or wait below closed rows to be.
    std::set<model::VisualNode*> timeline_selection() const
    {
        auto filtered = timeline->filtered_model();
        std::set<model::VisualNode*> nodes = waiting_in(timeline->tree()->selectionModel());
        for ( const QItemSelectionRange& range : timeline->tree()->selectionModel()->selection() )
            for ( int row = range.top(); row <= range.bottom(); row++ )
                if ( auto node = timeline->raw_model()->visual_node(
                         filtered->mapToSource(filtered->index(row, 0, range.parent()))) )
                    nodes.insert(node);
        return nodes;
    }

    /// The selected nodes whose rows wait in a view's selection.
    std::set<model::VisualNode*> waiting_in(const QItemSelectionModel* model) const
    {
        std::set<model::VisualNode*> nodes;
        if ( auto rows = dynamic_cast<const gui::item_models::NodeRowSelection*>(model) )
            for ( model::VisualNode* node : scene->selection() )
                if ( rows->waiting(node) )
                    nodes.insert(node);
        return nodes;
    }

    int layer_view_shape_rows() const
    {
        auto proxy = qobject_cast<QAbstractProxyModel*>(layers->model());
        QModelIndex parent = proxy->mapFromSource(layers->base_model()->node_index(layer));
        return parent.isValid() ? proxy->rowCount(parent) : -1;
    }

    /// Every shape selected on the canvas, in the layers view and in the timeline.
    bool all_selected() const
    {
        qsizetype shapes = qsizetype(all.size());
        return qsizetype(scene->selection().size()) >= shapes &&
               selected_rows(layers->selectionModel()) >= shapes &&
               selected_rows(timeline->tree()->selectionModel()) >= shapes;
    }

    bool nothing_selected() const
    {
        return scene->selection().empty() && selected_rows(layers->selectionModel()) == 0 &&
               selected_rows(timeline->tree()->selectionModel()) == 0;
    }

    /// The layer holds `count` shapes, and the layers view and the timeline show as many rows.
    bool views_hold(int count) const
    {
        return layer->shapes.size() == count && layer_view_shape_rows() == count &&
               timeline_shape_rows() == count;
    }

    /// A rubber band of the select tool from one corner of the canvas to the other.
    void drag_select_all()
    {
        QWidget* viewport = canvas->viewport();
        QPoint from(2, 2);
        QPoint to(viewport->width() - 3, viewport->height() - 3);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    void select_all_in_layers()
    {
        layers->setFocus();
        QTest::keyClick(layers, Qt::Key_A, Qt::ControlModifier);
    }

    void press_delete() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete); }

    void press_undo()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    }

    /// Clears the selection by a click on an empty spot of the canvas, out of any timing.
    void click_nothing()
    {
        QWidget* viewport = canvas->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 3, 2));
        process_until_idle();
    }

    /// Runs one user step and returns the seconds until `done` holds and the loop is idle;
    /// a negative figure when it never came within timeout_ms.
    template <class Step, class Done>
    double timed(Step step, Done done, int timeout_ms = 600000)
    {
        auto start = Clock::now();
        step();
        if ( !process_until(done, timeout_ms) )
            return -1;
        process_until_idle();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

} // namespace kelvane::test
