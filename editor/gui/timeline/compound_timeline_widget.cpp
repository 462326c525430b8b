/*
 * Shows the property tree beside the keyframe timeline and keeps the two in step. A raw property
 * model feeds a composition filter, and both views are given the filter, so an index from the tree
 * goes through raw() before the raw model is asked about it. Row selection changes always reach
 * the timeline's lines, and also leave as signals unless the selection is following the window.
 * prepare_context_menu() records the property and keyframes under the pointer, and the menu slots
 * act on that record later. Those slots change keyframes through undoable edits.
 */
#include "compound_timeline_widget.hpp"
#include "editor/gui/item_models/node_row_selection.hpp"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "animated_property_menu.hpp"
#include "compat/color_widgets/color_delegate.hpp"
#include "editor/app/application.hpp"
#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"
#include "editor/core/model/assets/asset.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/visual_node.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "editor/gui/widgets/fixed_height_delegate.hpp"
#include "editor/gui/widgets/property_delegate.hpp"
#include "keyframe_editor_widget.hpp"
#include "node_menu.hpp"
#include "node_menu_window.hpp"
#include "timeline_treeview.hpp"
#include "timeline_widget.hpp"
#include "ui_compound_timeline_widget.h"

namespace kelvane::gui {

using Descriptive = model::KeyframeTransition::Descriptive;

namespace {

// Returns an empty icon when there is no application instance to resolve the data path.
QIcon data_icon(const QString& name)
{
    auto app = app::ApplicationCore::instance();
    return app ? QIcon(app->data_file(name)) : QIcon();
}

} // namespace

// Deriving from the generated form makes the child widgets (properties, timeline, scrollbar,
// tab_bar, splitter) reachable as plain members. They are children of the widget, so they are
// still alive when this object is destroyed.
class CompoundTimelineWidget::Private : public Ui_CompoundTimelineWidget
{
public:
    item_models::PropertyModelFull raw_model;
    style::PropertyDelegate property_delegate;
    color_widgets::ColorDelegate color_delegate;
    style::FixedHeightDelegate fixed_height_delegate;
    // Declared after raw_model, its source, so that it is destroyed before it.
    item_models::CompFilterModel filter;
    item_models::NodeRowSelection* selection = nullptr;
    // Also holds the target property for the keyframe menu: the keyframe slots read it through
    // property().
    AnimatedPropertyMenu property_menu;
    QMenu keyframe_menu;
    QActionGroup* enter_group = nullptr;
    QActionGroup* exit_group = nullptr;
    // These four actions are members that the menu shows without owning. The preset and section
    // actions are created by the menu instead.
    QAction copy{nullptr};
    QAction paste{nullptr};
    QAction remove{nullptr};
    QAction clear{nullptr};
    // Both arrays are indexed by the integer value of Descriptive, from 0 (hold) to 5 (custom), so
    // an existing transition's kind picks its action directly.
    QAction* enter_actions[6] = {};
    QAction* exit_actions[6] = {};
    QAction* section_enter = nullptr;
    QAction* section_exit = nullptr;
    // Guarded: the keyframes may be removed while the menu is prepared or open.
    QPointer<model::KeyframeBase> keyframe_before;
    // The clicked keyframe. The "from previous" presets edit keyframe_before, the "to next"
    // presets edit this one.
    QPointer<model::KeyframeBase> keyframe_after;
    // Stays null until set_controller(); without it no node menu is opened.
    NodeMenuWindow* window = nullptr;

    void setup(CompoundTimelineWidget* widget)
    {
        setupUi(widget);
        QObject::connect(tab_bar, &CompositionTabBar::switch_composition, widget,
                         &CompoundTimelineWidget::switch_composition);

        filter.setSourceModel(&raw_model);

        // Gives the tree the same highlight colours in an inactive window as in an active one, so
        // the selected rows do not fade when focus goes to another window.
        QPalette palette = properties->palette();
        palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                         palette.brush(QPalette::Active, QPalette::Highlight));
        palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                         palette.brush(QPalette::Active, QPalette::HighlightedText));
        properties->setPalette(palette);

        properties->setModel(&filter);
        // setModel() creates a selection model for the view, and setSelectionModel() does not
        // delete the one it replaces. The old one is therefore remembered here and deleted after
        // the swap.
        QItemSelectionModel* plain = properties->selectionModel();
        selection = new item_models::NodeRowSelection(properties, &filter, &raw_model);
        properties->setSelectionModel(selection);
        delete plain;
        // The nodes handed over are reported as deselected, with an empty list of newly selected
        // ones.
        selection->on_waiting_cleared = [widget](const std::vector<model::VisualNode*>& nodes) {
            emit widget->selection_changed({}, nodes);
        };
        timeline->set_model(&filter, &raw_model, properties);
        // Any data change repaints the whole tree viewport, not just the changed cells. The empty
        // qOverload picks the update() that takes no arguments.
        QObject::connect(&raw_model, &QAbstractItemModel::dataChanged, properties->viewport(),
                         qOverload<>(&QWidget::update));

        // A delegate set for a column takes precedence over this one, so it serves the columns
        // other than value and colour. The view does not take ownership of any of the three.
        properties->setItemDelegate(&fixed_height_delegate);
        properties->setItemDelegateForColumn(item_models::PropertyModelFull::ColumnValue,
                                             &property_delegate);
        properties->setItemDelegateForColumn(item_models::PropertyModelFull::ColumnColor,
                                             &color_delegate);

        QHeaderView* header = properties->header();
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(1, QHeaderView::Stretch);
        for ( int section : {2, 3, 4} )
            header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
        // Moves logical columns 2, 3 and 4 in front of the name and value. The visual order goes
        // from 0 1 2 3 4 to 2 0 1 3 4, then 2 3 0 1 4, then 2 3 4 0 1. visualIndex() is asked anew
        // each time because every move shifts the others; logical numbers stay as they were.
        header->moveSection(header->visualIndex(2), 0);
        header->moveSection(header->visualIndex(3), 1);
        header->moveSection(header->visualIndex(4), 2);

        properties->setUniformRowHeights(true);
        // The tree's header takes the height of the timeline's header so that the first rows of
        // both sides start level.
        header->setFixedHeight(timeline->header_height());
        property_delegate.forced_height = timeline->header_height();
        fixed_height_delegate.height = timeline->row_height();
        properties->setRootIsDecorated(true);

        QScrollBar* tree_bar = properties->verticalScrollBar();
        // Wheel events on the tree's own bar are caught in eventFilter() and passed to the shared
        // scroll bar.
        tree_bar->installEventFilter(widget);
        tree_bar->setSingleStep(scrollbar->singleStep());
        tree_bar->setPageStep(scrollbar->pageStep());
        // The two bars drive each other. This does not loop, because setValue() emits valueChanged
        // only when the value differs. The range flows one way, from the tree, which knows how
        // many rows are expanded.
        QObject::connect(tree_bar, &QScrollBar::valueChanged, scrollbar, &QScrollBar::setValue);
        QObject::connect(scrollbar, &QScrollBar::valueChanged, tree_bar, &QScrollBar::setValue);
        QObject::connect(tree_bar, &QScrollBar::rangeChanged, scrollbar, &QScrollBar::setRange);
        QObject::connect(scrollbar, &QScrollBar::valueChanged, widget,
                         &CompoundTimelineWidget::on_scroll);

        QObject::connect(timeline, &TimelineWidget::line_clicked, widget,
                         &CompoundTimelineWidget::select_line);
        // This and the next connection must come after the selection model was replaced above;
        // made earlier, they would be attached to the deleted one.
        QObject::connect(properties->selectionModel(), &QItemSelectionModel::currentChanged, widget,
                         &CompoundTimelineWidget::select_index);
        QObject::connect(properties->selectionModel(), &QItemSelectionModel::selectionChanged,
                         widget, &CompoundTimelineWidget::_on_selection_changed);

        action_add_keyframe->setIcon(data_icon(QStringLiteral("images/icons/keyframe-add.svg")));
        QObject::connect(action_add_keyframe, &QAction::triggered, widget,
                         &CompoundTimelineWidget::add_keyframe);
        QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                         &CompoundTimelineWidget::custom_context_menu);
        setup_menu(widget);
    }

    // Builds the keyframe menu once. Later requests only change which entries are checked and
    // enabled. The texts are set at the end by retranslate_menu(), which needs all the action
    // pointers filled in.
    void setup_menu(CompoundTimelineWidget* widget)
    {
        enter_group = new QActionGroup(&keyframe_menu);
        exit_group = new QActionGroup(&keyframe_menu);
        enter_group->setExclusive(true);
        exit_group->setExclusive(true);

        remove.setIcon(QIcon::fromTheme(QStringLiteral("keyframe-remove")));
        keyframe_menu.addAction(&remove);
        QObject::connect(&remove, &QAction::triggered, widget,
                         &CompoundTimelineWidget::remove_keyframe);
        copy.setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
        keyframe_menu.addAction(&copy);
        QObject::connect(&copy, &QAction::triggered, widget,
                         &CompoundTimelineWidget::copy_keyframe);
        keyframe_menu.addAction(&paste);
        // Paste and clear go straight to the property menu, which already holds the target
        // property, so they need no slot here.
        QObject::connect(&paste, &QAction::triggered, &property_menu,
                         &AnimatedPropertyMenu::paste_keyframe);
        keyframe_menu.addSeparator();
        clear.setIcon(QIcon::fromTheme(QStringLiteral("edit-clear-all")));
        keyframe_menu.addAction(&clear);
        QObject::connect(&clear, &QAction::triggered, &property_menu,
                         &AnimatedPropertyMenu::remove_all_keyframes);

        // The order must match the values of Descriptive, since the loop index becomes the
        // action's data. Index 2, for example, gets the "ease" icon and Descriptive(2).
        static const char* const icons[] = {"hold", "linear",    "ease",
                                            "fast", "overshoot", "custom"};
        section_enter = keyframe_menu.addSection(QString());
        for ( int i = 0; i < 6; i++ )
            enter_actions[i] = preset_action(widget, enter_group, i, icons[i],
                                             &CompoundTimelineWidget::keyframe_action_enter);
        section_exit = keyframe_menu.addSection(QString());
        for ( int i = 0; i < 6; i++ )
            exit_actions[i] = preset_action(widget, exit_group, i, icons[i],
                                            &CompoundTimelineWidget::keyframe_action_exit);
        retranslate_menu();
    }

    // Creates one checkable entry without text. The slot takes no argument and finds the entry
    // through sender(), so the preset has to travel in the action's data.
    QAction* preset_action(CompoundTimelineWidget* widget, QActionGroup* group, int value,
                           const char* icon, void (CompoundTimelineWidget::*slot)())
    {
        QAction* action = keyframe_menu.addAction(
            data_icon(QStringLiteral("images/keyframe/%1.svg").arg(QLatin1String(icon))),
            QString());
        action->setData(QVariant::fromValue(Descriptive(value)));
        action->setCheckable(true);
        action->setActionGroup(group);
        QObject::connect(action, &QAction::triggered, widget, slot);
        return action;
    }

    void retranslate_menu()
    {
        remove.setText(CompoundTimelineWidget::tr("Remove Keyframe"));
        copy.setText(CompoundTimelineWidget::tr("Copy Keyframe"));
        paste.setText(CompoundTimelineWidget::tr("Paste Keyframe"));
        clear.setText(CompoundTimelineWidget::tr("Clear Animations"));
        section_enter->setText(CompoundTimelineWidget::tr("Transition From Previous"));
        section_exit->setText(CompoundTimelineWidget::tr("Transition To Next"));
        // The same preset reads differently on each side: index 2 is "Ease Out" when entering and
        // "Ease In" when leaving, index 4 is "Overshoot" and "Anticipate". Both lists keep the
        // order of Descriptive.
        const char* enter_texts[] = {"Hold", "Linear",    "Ease Out",
                                     "Fast", "Overshoot", "Custom..."};
        const char* exit_texts[] = {"Hold", "Linear", "Ease In", "Fast", "Anticipate", "Custom..."};
        for ( int i = 0; i < 6; i++ )
        {
            enter_actions[i]->setText(QObject::tr(enter_texts[i]));
            exit_actions[i]->setText(QObject::tr(exit_texts[i]));
        }
    }

    // Forgets the target of the last menu request, so that the menu slots do nothing until a new
    // request sets one.
    void clear_keyframes()
    {
        property_menu.set_property(nullptr);
        keyframe_before = nullptr;
        keyframe_after = nullptr;
    }

    // Applies a preset to one end of a keyframe's transition, or opens the editor for a custom
    // one. With keyframes A, B and C and a click on B, the enter presets change the after side of
    // A's transition (A to B), and the exit presets change the before side of B's (B to C).
    void keyframe_action(CompoundTimelineWidget* widget, model::KeyframeBase* keyframe,
                         bool to_next, QAction* action)
    {
        model::AnimatableBase* property = property_menu.property();
        if ( !keyframe || !property || !action )
            return;
        // The command addresses the keyframe by index, so the pointer is looked up in the
        // property. A keyframe that belongs to another property, or to none, is not found and
        // nothing happens.
        int index = -1;
        for ( int i = 0; i < property->keyframe_count(); i++ )
            if ( property->keyframe(i) == keyframe )
                index = i;
        if ( index == -1 )
            return;

        QVariant data = action->data();
        if ( !data.isValid() || data.toInt() == int(model::KeyframeTransition::Custom) )
        {
            // The dialog works on its own copy, and only accepting it pushes a command. That
            // command carries the whole transition, so both ends can change, unlike the preset
            // below, which sets one.
            KeyframeEditorDialog dialog(keyframe->transition(), widget);
            dialog.setWindowModality(Qt::ApplicationModal);
            if ( dialog.exec() == QDialog::Accepted )
                property->object()->push_command(
                    new command::SetKeyframeTransition(property, index, dialog.transition()));
            return;
        }
        auto kind = Descriptive(data.toInt());
        const model::KeyframeTransition& transition = keyframe->transition();
        // The current handle position of the chosen end is passed along with the new kind.
        QPointF point = to_next ? transition.before() : transition.after();
        property->object()->push_command(
            new command::SetKeyframeTransition(property, index, kind, point, to_next));
    }

    QModelIndex raw(const QModelIndex& filtered) const { return filter.mapToSource(filtered); }

    /// The node of the nearest row at or above a filtered index that shows a visual node.
    model::VisualNode* filtered_walk(QModelIndex index) const
    {
        for ( ; index.isValid(); index = index.parent() )
            if ( model::VisualNode* node = raw_model.visual_node(raw(index)) )
                return node;
        return nullptr;
    }

    /// The visual node a raw row belongs to; none for rows inside an asset.
    model::VisualNode* raw_walk(QModelIndex index) const
    {
        for ( ; index.isValid(); index = index.parent() )
        {
            // A property row stands for the object that owns the property. If that object is not a
            // visual node, the climb goes on to the parent row.
            auto item = raw_model.item(index);
            model::Object* object = item.object     ? item.object
                                    : item.property ? item.property->object()
                                                    : nullptr;
            if ( auto visual = qobject_cast<model::VisualNode*>(object) )
                return visual;
            // Ends the climb at an asset, so that its rows are not credited to a visual node
            // further up.
            if ( object && object->inherits("kelvane::model::Asset") )
                return nullptr;
        }
        return nullptr;
    }

    // The shared bar counts rows while the timeline scrolls in pixels with its header included.
    // With rows of 20 and a header of 30, a value of 0 asks for -30 and a value of 3 for 3 * 20 -
    // 30 = 30.
    void scroll_timeline()
    {
        timeline->verticalScrollBar()->setValue(scrollbar->value() * timeline->row_height() -
                                                timeline->header_height());
    }
};

CompoundTimelineWidget::CompoundTimelineWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->setup(this);
    connect(&d->raw_model, &QAbstractItemModel::rowsRemoved, this,
            &CompoundTimelineWidget::rows_removed);
}

// The private object is destroyed before QWidget deletes the child widgets, so the tree would
// otherwise outlive the model it shows.
CompoundTimelineWidget::~CompoundTimelineWidget()
{
    // The views hold the models and delegates, which are members: take them away first.
    d->properties->setModel(nullptr);
    d->keyframe_menu.clear();
}

void CompoundTimelineWidget::set_controller(NodeMenuWindow* window)
{
    d->window = window;
    d->property_menu.set_controller(window ? window->selection_manager() : nullptr);
}

// Leaves the filter with a null composition, so set_composition() has to follow to choose one. The
// menu target is dropped too, as it pointed into the previous document.
void CompoundTimelineWidget::set_document(model::Document* document)
{
    d->timeline->set_document(document);
    d->raw_model.set_document(document);
    d->clear_keyframes();
    d->tab_bar->set_document(document);
    d->filter.set_composition(nullptr);
}

void CompoundTimelineWidget::clear_document()
{
    set_document(nullptr);
}

void CompoundTimelineWidget::set_composition(model::Composition* composition)
{
    // The tab bar's switch_composition is forwarded as this widget's own signal, which stands for
    // a pick by the user. Blocking keeps a change made by code from being announced as one. The
    // earlier blocking state is put back afterwards, whatever it was.
    const bool blocked = d->tab_bar->blockSignals(true);
    d->tab_bar->set_current_composition(composition);
    d->tab_bar->blockSignals(blocked);
    d->filter.set_composition(composition);
    // The bar's value may be the same as before, in which case on_scroll() is not called, so the
    // timeline's offset is set directly.
    d->scroll_timeline();
}

void CompoundTimelineWidget::set_current_node(model::DocumentNode* node)
{
    QModelIndex index = d->filter.mapFromSource(d->raw_model.object_index(node));
    d->properties->expand(index);
    // Only the current row moves: the selection follows the hub through select(), and making
    // a row current the ordinary way would leave it selected alone, dropping the rest of a
    // selection the other views still show.
    d->properties->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    d->clear_keyframes();
}

void CompoundTimelineWidget::select(const std::vector<model::VisualNode*>& selected,
                                    const std::vector<model::VisualNode*>& deselected)
{
    // The tree tells of the rows that changed, and _on_selection_changed hands them on to the
    // timeline's lines: no need to hand it every row as well.
    d->selection->change(selected, deselected);
}

// Works for property rows as well: raw_walk() climbs to the visual node they belong to. Null when
// there is no current row or when it lies inside an asset.
model::VisualNode* CompoundTimelineWidget::current_node() const
{
    return d->raw_walk(current_index_raw());
}

QModelIndex CompoundTimelineWidget::current_index_raw() const
{
    return d->raw(d->properties->currentIndex());
}

QModelIndex CompoundTimelineWidget::current_index_filtered() const
{
    return d->properties->currentIndex();
}

item_models::PropertyModelFull* CompoundTimelineWidget::raw_model() const
{
    return &d->raw_model;
}
item_models::CompFilterModel* CompoundTimelineWidget::filtered_model() const
{
    return &d->filter;
}
TimelineWidget* CompoundTimelineWidget::timeline() const
{
    return d->timeline;
}
TimelineTreeview* CompoundTimelineWidget::tree() const
{
    return d->properties;
}
AnimatedPropertyMenu* CompoundTimelineWidget::property_menu() const
{
    return &d->property_menu;
}
QMenu* CompoundTimelineWidget::keyframe_menu() const
{
    return &d->keyframe_menu;
}

void CompoundTimelineWidget::reset_view()
{
    d->timeline->reset_view();
}

// Only the splitter's layout is stored and restored, in the format of QSplitter::saveState().
void CompoundTimelineWidget::load_state(const QByteArray& state)
{
    d->splitter->restoreState(state);
}

QByteArray CompoundTimelineWidget::save_state() const
{
    return d->splitter->saveState();
}

QMenu* CompoundTimelineWidget::prepare_context_menu(const QPoint& pos)
{
    // Starts from nothing, so a request over an empty spot cannot leave the menus acting on the
    // previous target.
    d->clear_keyframes();
    d->timeline->keep_highlight();

    QPoint global = mapToGlobal(pos);
    item_models::PropertyModelBase::Item item;
    QPoint tree_pos = d->properties->viewport()->mapFromGlobal(global);
    // Over the tree only the item is looked up and both keyframe pointers stay null, so the
    // keyframe menu is offered for points over the timeline only.
    if ( d->properties->viewport()->rect().contains(tree_pos) )
    {
        item = d->raw_model.item(d->raw(d->properties->indexAt(tree_pos)));
    }
    else
    {
        QPoint timeline_pos = d->timeline->viewport()->mapFromGlobal(global);
        auto [before, clicked] = d->timeline->keyframe_at(timeline_pos);
        d->keyframe_before = before;
        d->keyframe_after = clicked;
        auto found = d->timeline->item_at(timeline_pos);
        item = {found.object, found.property};
    }

    // The property must be set before can_paste() and refresh_actions() are called below, as both
    // are asked of the menu that holds it.
    if ( item.property && item.property->traits().has(model::PropertyTraits::Animated) )
        d->property_menu.set_property(dynamic_cast<model::AnimatableBase*>(item.property));

    if ( d->keyframe_after )
    {
        // The first keyframe has nothing before it, so its enter presets are disabled as a group.
        d->enter_group->setEnabled(bool(d->keyframe_before));
        // setChecked() does not emit triggered, so marking the current preset pushes no command.
        // The exclusive group unchecks the entry marked last time.
        if ( d->keyframe_before )
            d->enter_actions[d->keyframe_before->transition().after_descriptive()]->setChecked(
                true);
        d->exit_actions[d->keyframe_after->transition().before_descriptive()]->setChecked(true);
        d->paste.setEnabled(d->property_menu.can_paste());
        return &d->keyframe_menu;
    }
    if ( d->property_menu.property() )
    {
        d->property_menu.refresh_actions();
        return &d->property_menu;
    }
    return nullptr;
}

void CompoundTimelineWidget::custom_context_menu(const QPoint& pos)
{
    QPoint global = mapToGlobal(pos);
    // A keyframe or animated property takes precedence. exec() blocks until the menu closes, and
    // the chosen slot uses the target recorded by prepare_context_menu().
    if ( QMenu* menu = prepare_context_menu(pos) )
    {
        menu->exec(global);
        return;
    }

    // The node menu of the row's object when nothing more specific applies.
    QPoint tree_pos = d->properties->viewport()->mapFromGlobal(global);
    model::Object* object = nullptr;
    if ( d->properties->viewport()->rect().contains(tree_pos) )
        object = d->raw_model.item(d->raw(d->properties->indexAt(tree_pos))).object;
    else
        object = d->timeline->item_at(d->timeline->viewport()->mapFromGlobal(global)).object;
    auto node = qobject_cast<model::DocumentNode*>(object);
    if ( node && d->window )
    {
        // The menu can live on the stack because exec() returns only after it has closed.
        NodeMenu menu(node, d->window, this);
        menu.exec(global);
    }
}

// Adds the keyframe at the timeline's highlighted time, with the value the property has now.
// Without a target property it does nothing.
void CompoundTimelineWidget::add_keyframe()
{
    if ( model::AnimatableBase* property = d->property_menu.property() )
        property->add_smooth_keyframe_undoable(d->timeline->highlighted_time(), property->value());
}

void CompoundTimelineWidget::remove_keyframe()
{
    model::AnimatableBase* property = d->property_menu.property();
    if ( !d->keyframe_after || !property )
        return;
    // The keyframe is named by its time, which is read now, so the command needs no pointer to the
    // keyframe.
    property->object()->push_command(
        new command::RemoveKeyframeTime(property, d->keyframe_after->time()));
}

void CompoundTimelineWidget::copy_keyframe()
{
    model::AnimatableBase* property = d->property_menu.property();
    if ( !d->keyframe_after || !property )
        return;
    // Copies the value along with the property's type; the transition is not copied.
    copy_keyframe_to_clipboard(property->traits().type, d->keyframe_after->value());
}

// sender() is null when the slot is called directly and not by a signal. keyframe_action() then
// returns without an edit.
void CompoundTimelineWidget::keyframe_action_enter()
{
    d->keyframe_action(this, d->keyframe_before, false, qobject_cast<QAction*>(sender()));
}

void CompoundTimelineWidget::keyframe_action_exit()
{
    d->keyframe_action(this, d->keyframe_after, true, qobject_cast<QAction*>(sender()));
}

void CompoundTimelineWidget::on_scroll(int)
{
    d->scroll_timeline();
}

// Runs whenever the current row changes, whether by the user or by set_current_node(). A property
// row reports the nearest visual node above it, and an invalid index reports nothing.
void CompoundTimelineWidget::select_index(const QModelIndex& index)
{
    if ( model::VisualNode* node = d->filtered_walk(index) )
        emit current_node_changed(node);
}

void CompoundTimelineWidget::_on_selection_changed(const QItemSelection& selected,
                                                   const QItemSelection& deselected)
{
    // This change came from the window's selection, so only the timeline's lines are updated.
    // Emitting selection_changed here would send it back to where it came from.
    if ( d->selection->following_window() )
    {
        d->timeline->select(selected, deselected);
        return;
    }
    // Goes row by row using column 0, so a row counts once per range however many columns the
    // range spans. A node appears once for each of its rows: selecting its own row and two of its
    // property rows lists it three times.
    auto nodes_of = [this](const QItemSelection& selection) {
        std::vector<model::VisualNode*> nodes;
        for ( const QItemSelectionRange& range : selection )
            for ( int row = range.top(); row <= range.bottom(); row++ )
                if ( model::VisualNode* node =
                         d->raw_walk(d->raw(d->filter.index(row, 0, range.parent()))) )
                    nodes.push_back(node);
        return nodes;
    };
    // Both lists are built before the timeline or a listener runs, so nothing they do can affect
    // how the ranges are read.
    std::vector<model::VisualNode*> selected_nodes = nodes_of(selected);
    std::vector<model::VisualNode*> deselected_nodes = nodes_of(deselected);
    d->timeline->select(selected, deselected);
    emit selection_changed(selected_nodes, deselected_nodes);
}

// Handles a click on a timeline line. Selecting also makes the row current, and without
// replace_selection the row is added to those already selected. Deselecting leaves the current row
// where it is.
void CompoundTimelineWidget::select_line(quint64 id, bool selected, bool replace_selection)
{
    QModelIndex index = d->filter.mapFromSource(d->raw_model.index_by_id(id, 0));
    QItemSelectionModel* selection = d->properties->selectionModel();
    if ( selected )
    {
        auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
        if ( replace_selection )
            flags |= QItemSelectionModel::Clear;
        selection->setCurrentIndex(index, flags);
    }
    else
    {
        selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    d->properties->viewport()->update();
    // Emitted here as well because currentChanged stays silent when the row was already current or
    // is only being deselected.
    if ( model::VisualNode* node = d->filtered_walk(index) )
        emit current_node_changed(node);
}

void CompoundTimelineWidget::collapse_index(const QModelIndex& index)
{
    d->timeline->collapse(index);
}

void CompoundTimelineWidget::expand_index(const QModelIndex& index)
{
    d->timeline->expand(index);
}

void CompoundTimelineWidget::click_index(const QModelIndex& index)
{
    // The column constants belong to the raw model, so the index is mapped before its column is
    // compared. Rows that do not show a visual node are ignored.
    QModelIndex raw = d->raw(index);
    model::VisualNode* node = d->raw_model.visual_node(raw);
    if ( !node )
        return;
    // Plain sets: these toggles are view state, not edits to undo.
    if ( raw.column() == item_models::PropertyModelFull::ColumnVisible )
        node->visible.set(!node->visible.get());
    else if ( raw.column() == item_models::PropertyModelFull::ColumnLocked )
        node->locked.set(!node->locked.get());
}

void CompoundTimelineWidget::rows_removed(const QModelIndex& parent, int first, int last)
{
    if ( !d->raw_model.document() )
        return;
    for ( int i = first; i <= last; i++ )
    {
        if ( d->raw_model.index(i, 0, parent).internalId() == d->filter.get_root_id() )
        {
            set_composition(d->filter.composition());
            return;
        }
    }
}

void CompoundTimelineWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The form retranslates only what it generated; the keyframe menu is built in code and needs
    // its own pass.
    if ( event->type() == QEvent::LanguageChange )
    {
        d->retranslateUi(this);
        d->retranslate_menu();
    }
}

bool CompoundTimelineWidget::eventFilter(QObject* watched, QEvent* event)
{
    if ( watched == d->properties->verticalScrollBar() && event->type() == QEvent::Wheel )
    {
        // The shared bar handles the wheel and its valueChanged then moves the tree. Returning
        // true stops the tree's bar from scrolling a second time for the same event.
        QApplication::sendEvent(d->scrollbar, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvane::gui
