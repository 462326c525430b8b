#pragma once

#include <memory>

#include <QTreeView>

namespace kelvane::gui {

/**
 * The tree half of the timeline dock. Besides the ordinary tree behaviour, dragging from a
 * layer's value cell onto another layer's row makes that layer its parent.
 *
 * The header is given a selection of its own that holds the top-level rows' part of the
 * tree's selection: that part is all a header asks about (which columns are selected across
 * the top-level rows), but it asks each range of the selection it is given, and the tree's
 * selection holds a range for each selected row inside a group.
 */
class TimelineTreeview : public QTreeView
{
    Q_OBJECT

public:
    explicit TimelineTreeview(QWidget* parent = nullptr);
    ~TimelineTreeview() override;

    void setSelectionModel(QItemSelectionModel* selection_model) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
