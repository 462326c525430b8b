#pragma once

#include <QKeyEvent>
#include <QMouseEvent>
#include <QUndoView>

#include "editor/app/update_batch.hpp"

namespace kelvane::gui {

/// The undo history list. A click or a key there may undo or redo many steps at once, each
/// adding or removing thousands of rows: the views catch up once, as for Ctrl+Z.
class HistoryView : public QUndoView
{
public:
    using QUndoView::QUndoView;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        app::UpdateBatch batch;
        QUndoView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        app::UpdateBatch batch;
        QUndoView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        app::UpdateBatch batch;
        QUndoView::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        app::UpdateBatch batch;
        QUndoView::keyPressEvent(event);
    }
};

} // namespace kelvane::gui
