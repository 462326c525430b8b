#pragma once

#include "compat/color_widgets/color_wheel.hpp"

#include <QList>

namespace color_widgets {

// A colour wheel that also shows colours in harmony with the chosen one: each harmony sits at a
// fixed hue distance on the ring; editable ones can be dragged round it.
class HarmonyColorWheel : public ColorWheel
{
    Q_OBJECT
    Q_PROPERTY(QList<QColor> harmonyColors READ harmonyColors NOTIFY harmonyChanged STORED false)

public:
    explicit HarmonyColorWheel(QWidget* parent = nullptr);
    ~HarmonyColorWheel() override;

    // Adds a harmony hue_diff (in turns, 0 to 1) round the ring from the chosen hue; returns its index.
    int addHarmony(qreal hue_diff, bool editable);
    void clearHarmonies();
    int harmonyCount() const;
    qreal harmonyHueDiff(int index) const;
    // The chosen colour, then each harmony's colour.
    QList<QColor> harmonyColors() const;

Q_SIGNALS:
    // A harmony was added, removed or dragged, or the chosen colour moved them all.
    void harmonyChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
