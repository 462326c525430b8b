#pragma once

#include <QTreeView>

namespace kelvane::gui {

/// A tree view whose right button asks for the context menu without touching the selection.
class CustomTreeView : public QTreeView
{
public:
    using QTreeView::QTreeView;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace kelvane::gui
