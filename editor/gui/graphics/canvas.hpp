#pragma once

#include <memory>

#include <QGraphicsView>

class QMimeData;

namespace kelvane::gui {

class SelectionManager;

namespace tools {
class Tool;
} // namespace tools

/**
 * The central editing view: the document scene under a view transformation that the user
 * zooms, rotates, flips, pans and fits; every other input and a painting pass over the scene
 * go to the active tool. A rounded frame shows focus and record-to-keyframe mode.
 */
class Canvas : public QGraphicsView
{
    Q_OBJECT

public:
    /// The zoom range every zoom path keeps to.
    static constexpr double min_zoom = 0.01;
    static constexpr double max_zoom = 100;

    explicit Canvas(QWidget* parent = nullptr);
    ~Canvas() override;

    void translate(const QPointF& delta);
    double get_zoom_factor() const;
    double get_rotation() const;
    void set_active_tool(tools::Tool* tool);
    void set_tool_target(SelectionManager* target);
    /// Repaints part of the view. The view draws the composition in a part only when the
    /// part meets the composition's rectangle, though it paints past its edges too: a pixel
    /// of the rectangle is repainted along with the part (all of the view when none shows).
    void update_part(const QRegion& part);

public slots:
    void translate_view(const QPointF& delta);
    void zoom_view(double factor);
    void zoom_view_anchor(double factor, const QPointF& anchor);
    void set_zoom(double zoom);
    void set_zoom_anchor(double zoom, const QPointF& anchor);
    void flip_horizontal();
    void zoom_in();
    void zoom_out();
    void reset_zoom();
    void set_rotation(double radians);
    void reset_rotation();
    void view_fit();

signals:
    void zoomed(double factor);
    void rotated(double radians);
    void dropped(const QMimeData* data);
    void mouse_moved(const QPointF& scene_pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void do_rotate(double radians, const QPointF& anchor);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
