#pragma once

#include <memory>
#include <vector>

#include <QGraphicsObject>
#include <QPointer>

namespace kelvane::model {
class BrushStyle;
class Gradient;
class Styler;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class MoveHandle;

/**
 * Edits on the canvas the gradient a fill or stroke uses: its start and end points, the
 * highlight of a radial gradient and the offsets of its colour stops along the line.
 */
class GradientEditor : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit GradientEditor(model::Styler* styler, QGraphicsItem* parent = nullptr);
    ~GradientEditor() override;

    model::Styler* styler() const;
    model::Gradient* gradient() const;
    bool highlight_visible() const;
    static QString command_name();
    void show_highlight();
    void remove_highlight();

    MoveHandle* start_handle() const;
    MoveHandle* finish_handle() const;
    MoveHandle* highlight_handle() const;
    const std::vector<std::unique_ptr<MoveHandle>>& stop_handles() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void on_use_changed(kelvane::model::BrushStyle* style);
    void update_stops();
    void update_stop_pos();
    void update_stops_from_gradient();
    void start_dragged(QPointF p, Qt::KeyboardModifiers modifiers);
    void start_committed();
    void finish_dragged(QPointF p, Qt::KeyboardModifiers modifiers);
    void finish_committed();
    void highlight_dragged(const QPointF& p);
    void highlight_committed();
    void stop_dragged();
    void stop_committed();

private:
    void stop_move(bool commit);
    QPointF along_axis(const QPointF& p) const;

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::graphics
