#pragma once

#include <QGradientStops>
#include <QWidget>

#include <memory>

namespace color_widgets {

// Edits the stops of a gradient: drag a stop to move it, double-click a stop to change its
// colour, double-click elsewhere to add one, Delete removes the selected one.
class GradientEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QGradientStops stops READ stops WRITE setStops NOTIFY stopsChanged)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(int selectedStop READ selectedStop WRITE setSelectedStop NOTIFY selectedStopChanged)

public:
    explicit GradientEditor(QWidget* parent = nullptr);
    explicit GradientEditor(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~GradientEditor() override;

    QGradientStops stops() const;
    Qt::Orientation orientation() const;
    // The selected stop's index, -1 when none.
    int selectedStop() const;
    // The colour the gradient has at an offset from 0 to 1.
    QColor colorAt(qreal offset) const;

    QSize sizeHint() const override;

public Q_SLOTS:
    void setStops(const QGradientStops& stops);
    void setOrientation(Qt::Orientation orientation);
    void setSelectedStop(int index);
    void addStop(qreal offset);
    void removeStop(int index);

Q_SIGNALS:
    // The stops changed, by code or by the user.
    void stopsChanged(const QGradientStops& stops);
    void selectedStopChanged(int index);
    // The user finished an edit: released a dragged stop, added, removed or recoloured one.
    void editingFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
