/*
 * Declares a graphics view that ties a filtered and a raw item model, a tree view and the line
 * items of a scene together. Model changes arrive through the private slots, frame limits and the
 * composition through the public ones, and user input through the event overrides. Clicks and
 * scrolling leave as signals that carry plain numbers, so a receiver needs no access to the line
 * items. The working state sits behind one private pointer.
 */
#pragma once

#include <memory>
#include <utility>

#include <QGraphicsView>
#include <QItemSelection>

class QTreeView;

namespace kelvane::model {
class BaseProperty;
class Object;
class Composition;
class Document;
class KeyframeBase;
} // namespace kelvane::model

namespace kelvane::gui::item_models {
class CompFilterModel;
class PropertyModelFull;
} // namespace kelvane::gui::item_models

namespace kelvane::gui {

namespace timeline {
class LineItem;
} // namespace timeline

/**
 * The timeline pane: a row of graphics items for every row of the composition-filtered
 * property model, time in frames along x, with row bands, the frame range, the current time
 * and a ruler drawn in viewport coordinates over the scene.
 */
class TimelineWidget : public QGraphicsView
{
    Q_OBJECT

public:
    // Result of a position lookup. Both pointers start out null, so test each before use; they are
    // plain pointers and do not keep what they point to alive.
    struct Item
    {
        model::Object* object = nullptr;
        model::BaseProperty* property = nullptr;
    };

    explicit TimelineWidget(QWidget* parent = nullptr);
    ~TimelineWidget() override;

    void set_model(item_models::CompFilterModel* filter, item_models::PropertyModelFull* raw,
                   QTreeView* tree);
    void set_document(model::Document* document);

    int row_height() const;
    void set_row_height(int height);
    int header_height() const;
    int highlighted_time() const;
    void set_highlighted_time(int frame);
    void keep_highlight();
    int start_frame() const;
    int end_frame() const;
    int label_step() const;
    double min_scale() const;
    /// The scene rectangle the frame range and the rows call for.
    QRectF expected_scene_rect() const;

    void collapse(const QModelIndex& index);
    void expand(const QModelIndex& index);
    // Takes viewport pixels, as mouse events deliver them, not scene coordinates.
    Item item_at(const QPoint& viewport_pos) const;
    std::pair<model::KeyframeBase*, model::KeyframeBase*>
    keyframe_at(const QPoint& viewport_pos) const;
    // Has the parameters of QItemSelectionModel::selectionChanged, so that signal can be connected
    // to it directly.
    void select(const QItemSelection& selected, const QItemSelection& deselected);
    void toggle_debug(bool enabled);
    void debug_lines() const;

    timeline::LineItem* root_line() const;
    timeline::LineItem* line(quint64 id) const;

signals:
    void frame_clicked(int frame);
    void line_clicked(quint64 id, bool selected, bool replace_selection);
    void scrolled(int row);

public slots:
    void update_timeline_start(double frame);
    void update_timeline_end(double frame);
    void reset_view();
    // The argument type is spelled out in full because string-based connections compare signatures
    // as text.
    void update_comp(kelvane::model::Composition* composition);

private slots:
    // The three row slots mirror the parameters of rowsInserted, rowsRemoved and rowsMoved in
    // QAbstractItemModel; changing them breaks direct connections.
    void model_rows_added(const QModelIndex& parent, int first, int last);
    void model_rows_removed(const QModelIndex& parent, int first, int last);
    void model_rows_moved(const QModelIndex& parent, int start, int end,
                          const QModelIndex& destination, int row);
    void model_reset();
    void on_item_removed(quint64 id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Private;
    // Private is incomplete here, so the destructor has to be defined where the class is complete.
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
