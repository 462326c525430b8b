#pragma once

#include <memory>
#include <vector>

#include <QItemSelection>
#include <QWidget>

// The signals carry node pointers, which the meta-object must know whole.
#include "editor/core/model/visual_node.hpp"

namespace kelvane::model {
class Composition;
class Document;
} // namespace kelvane::model

namespace kelvane::gui {

namespace item_models {
class CompFilterModel;
class PropertyModelFull;
} // namespace item_models

class NodeMenuWindow;
class TimelineWidget;
class TimelineTreeview;
class AnimatedPropertyMenu;

/**
 * The timeline dock's content: the property tree and the timeline side by side with one
 * scroll bar for both, kept in step (expansion, selection, scrolling), with the keyframe,
 * property and node context menus.
 */
class CompoundTimelineWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CompoundTimelineWidget(QWidget* parent = nullptr);
    ~CompoundTimelineWidget() override;

    void set_controller(NodeMenuWindow* window);
    void set_document(model::Document* document);
    void clear_document();
    void set_composition(model::Composition* composition);
    void set_current_node(model::DocumentNode* node);
    void select(const std::vector<model::VisualNode*>& selected,
                const std::vector<model::VisualNode*>& deselected);
    model::VisualNode* current_node() const;
    QModelIndex current_index_raw() const;
    QModelIndex current_index_filtered() const;
    item_models::PropertyModelFull* raw_model() const;
    item_models::CompFilterModel* filtered_model() const;
    TimelineWidget* timeline() const;
    TimelineTreeview* tree() const;
    AnimatedPropertyMenu* property_menu() const;
    /// The keyframe menu as the last context-menu request over a keyframe prepared it.
    QMenu* keyframe_menu() const;
    void reset_view();
    void load_state(const QByteArray& state);
    QByteArray save_state() const;

    /// Fills the menus for the point under a request, as the context menu does before
    /// showing one; returns the menu that would be shown, or null.
    QMenu* prepare_context_menu(const QPoint& pos);

signals:
    void current_node_changed(kelvane::model::VisualNode* node);
    /// The user picked a composition tab.
    void switch_composition(kelvane::model::Composition* composition, int index);
    void selection_changed(const std::vector<kelvane::model::VisualNode*>& selected,
                           const std::vector<kelvane::model::VisualNode*>& deselected);

private slots:
    void select_index(const QModelIndex& index);
    void _on_selection_changed(const QItemSelection& selected, const QItemSelection& deselected);
    void select_line(quint64 id, bool selected, bool replace_selection);
    void custom_context_menu(const QPoint& pos);
    void add_keyframe();
    void remove_keyframe();
    void keyframe_action_enter();
    void keyframe_action_exit();
    void copy_keyframe();
    void collapse_index(const QModelIndex& index);
    void expand_index(const QModelIndex& index);
    void click_index(const QModelIndex& index);
    void rows_removed(const QModelIndex& parent, int first, int last);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Not a slot: the form's slot auto-connection would look for a child named "scroll".
    void on_scroll(int value);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
