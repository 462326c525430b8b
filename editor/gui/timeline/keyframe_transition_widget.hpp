#pragma once

#include <memory>

#include <QWidget>

#include "editor/core/model/animation/keyframe_transition.hpp"

namespace kelvane::gui {

/**
 * Draws one easing curve from (0, 0) to (1, 1) and lets the user drag its two handles.
 * Edits the transition it is given in place; pushes no undo commands.
 */
class KeyframeTransitionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KeyframeTransitionWidget(QWidget* parent = nullptr);
    ~KeyframeTransitionWidget() override;

    void set_target(model::KeyframeTransition* transition);
    model::KeyframeTransition* target() const;
    void set_y_margin(double margin);
    double y_margin() const;
    double overshoot() const;
    /// 0 none, 1 the before handle, 2 the after handle.
    int selected_handle() const;
    int highlighted_handle() const;
    /// Where a point of the unit square is drawn.
    QPointF map_from_value(const QPointF& value) const;

    QSize sizeHint() const override;

signals:
    void before_changed(kelvane::model::KeyframeTransition::Descriptive kind);
    void after_changed(kelvane::model::KeyframeTransition::Descriptive kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
