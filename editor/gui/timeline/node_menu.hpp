#pragma once

#include <QMenu>

namespace kelvane::model {
class DocumentNode;
} // namespace kelvane::model

namespace kelvane::gui {

class NodeMenuWindow;

/**
 * The context menu of one document node, built for its class: toggles, delete, duplicate,
 * reordering, adding styles and modifiers, converting between group kinds, resetting a
 * transform, reference pickers and the speed change. Every edit is one undo step. The node
 * and the window must outlive the open menu.
 */
class NodeMenu : public QMenu
{
    Q_OBJECT

public:
    NodeMenu(model::DocumentNode* node, NodeMenuWindow* window, QWidget* parent);
};

} // namespace kelvane::gui
