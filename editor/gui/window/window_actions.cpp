// Wiring of the form's actions: start-up shortcuts, the operations they trigger, the
// playback mirrors, undo and redo against the undo group, recent files and retranslation.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextEdit>
#include <QUndoView>

#include "editor/app/application.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/gui/dialogs/document_metadata_dialog.hpp"
#include "editor/gui/dialogs/resize_dialog.hpp"
#include "editor/gui/dialogs/timing_dialog.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/item_models/frame_controls_widget.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

// The path comes from the action's data, where reload_recent_menu puts it, because the visible
// text is only the file name. toString returns a string of its own, so the path does not depend on
// the action living on while the document opens.
void KelvaneWindow::document_open_recent(QAction* action)
{
    if ( action )
        d->document_open_from_filename(action->data().toString(), {});
}

namespace {

/// The shortcuts the actions start with, before the user's stored keys apply.
void set_startup_shortcuts(Ui_KelvaneWindow& form)
{
    // A standard key stands for a list of shortcuts that depends on the platform and can be empty
    // where the platform defines none, hence setShortcuts. The actions set with setShortcut get
    // exactly one.
    form.action_new->setShortcuts(QKeySequence::New);
    form.action_open->setShortcuts(QKeySequence::Open);
    form.action_save->setShortcuts(QKeySequence::Save);
    form.action_save_as->setShortcuts(QKeySequence::SaveAs);
    form.action_close->setShortcuts(QKeySequence::Close);
    form.action_quit->setShortcuts(QKeySequence::Quit);
    // PortableText reads key names in Qt's fixed English spelling, whatever the interface language
    // is. On macOS "Ctrl" then means the Command key.
    form.action_node_remove->setShortcut(QKeySequence("Del", QKeySequence::PortableText));
    form.action_copy->setShortcuts(QKeySequence::Copy);
    form.action_cut->setShortcuts(QKeySequence::Cut);
    form.action_paste->setShortcuts(QKeySequence::Paste);
    form.action_select_all->setShortcuts(QKeySequence::SelectAll);
    form.action_reload->setShortcut(QKeySequence("Ctrl+F5", QKeySequence::PortableText));
    form.action_undo->setShortcuts(QKeySequence::Undo);
    form.action_redo->setShortcuts(QKeySequence::Redo);
    form.action_group->setShortcut(QKeySequence("Ctrl+G", QKeySequence::PortableText));
    form.action_ungroup->setShortcut(QKeySequence("Ctrl+Shift+G", QKeySequence::PortableText));
    form.action_open_last->setShortcut(QKeySequence("Ctrl+Shift+O", QKeySequence::PortableText));
    form.action_import_image->setShortcut(QKeySequence("Ctrl+I", QKeySequence::PortableText));
    // Same key as action_node_remove above: with both enabled in one context, Qt reports the key
    // as ambiguous and triggers neither.
    form.action_delete->setShortcut(QKeySequence("Del", QKeySequence::PortableText));
    form.action_export->setShortcut(QKeySequence("Ctrl+E", QKeySequence::PortableText));
    form.action_export_as->setShortcut(QKeySequence("Ctrl+Shift+E", QKeySequence::PortableText));
    // Space, Right and Left carry no modifier and also mean something while typing. Qt offers such
    // a key to the focused widget first, as a ShortcutOverride event, and a text field that
    // accepts it keeps it from the action.
    form.action_play->setShortcut(QKeySequence("Space", QKeySequence::PortableText));
    form.action_frame_next->setShortcut(QKeySequence("Right", QKeySequence::PortableText));
    form.action_frame_prev->setShortcut(QKeySequence("Left", QKeySequence::PortableText));
    form.action_duplicate->setShortcut(QKeySequence("Ctrl+D", QKeySequence::PortableText));
    form.action_import->setShortcut(QKeySequence("Ctrl+Shift+I", QKeySequence::PortableText));
    form.action_paste_as_composition->setShortcut(
        QKeySequence("Ctrl+Shift+V", QKeySequence::PortableText));
}

} // namespace

// Adds the action as an entry of the box and keeps the entry in step with it. The connections lead
// from the action to the box only. The action pointer goes into the item data, where code handling
// a choice in the box can find it.
void action_combo(QComboBox* box, QAction* action)
{
    // The count before the insertion is the index of the new entry: with two entries present, the
    // action becomes entry 2. The lambdas keep this number, so entries must not be inserted before
    // it, removed or reordered later.
    int index = box->count();
    box->addItem(action->icon(), action->text(), QVariant::fromValue(action));
    // The box is the context object of both connections, so Qt drops them when the box is
    // destroyed and the lambdas cannot run on a dead pointer.
    QObject::connect(action, &QAction::triggered, box,
                     [box, index] { box->setCurrentIndex(index); });
    // QAction::changed also fires for a new text or icon, so a retranslated action relabels its
    // entry without further code.
    QObject::connect(action, &QAction::changed, box, [box, index, action] {
        box->setItemIcon(index, action->icon());
        box->setItemText(index, action->text());
    });
}

// Needs the finished widget tree, since it dereferences the actions, menus and controls. Run it
// once per window: the connections are not unique, so a second run would make each trigger act
// twice.
void KelvaneWindow::Private::init_actions()
{
    set_startup_shortcuts(*this);

    // Rows of the wiring tables: the action, and the operation it triggers.
    struct WindowWiring
    {
        // A pointer to member names a field without needing an object. That allows one static
        // table for all windows, applied to the current one with this->*row.action.
        QAction* Ui_KelvaneWindow::*action;
        void (KelvaneWindow::*operation)();
    };
    struct PrivateWiring
    {
        // A table of its own is needed because a pointer to a member of Private has a different
        // type from a pointer to a member of KelvaneWindow.
        QAction* Ui_KelvaneWindow::*action;
        void (Private::*operation)();
    };
    struct AlignWiring
    {
        QAction* Ui_KelvaneWindow::*action;
        AlignDirection direction;
        AlignPosition position;
        bool outside;
    };

    // Operations whose receiver is the window.
    static const WindowWiring window_wiring[] = {
        {&Ui_KelvaneWindow::action_reload, &KelvaneWindow::document_reload},
        {&Ui_KelvaneWindow::action_raise_to_top, &KelvaneWindow::layer_top},
        {&Ui_KelvaneWindow::action_raise, &KelvaneWindow::layer_raise},
        {&Ui_KelvaneWindow::action_lower, &KelvaneWindow::layer_lower},
        {&Ui_KelvaneWindow::action_lower_to_bottom, &KelvaneWindow::layer_bottom},
        {&Ui_KelvaneWindow::action_group, &KelvaneWindow::group_shapes},
        {&Ui_KelvaneWindow::action_ungroup, &KelvaneWindow::ungroup_shapes},
        {&Ui_KelvaneWindow::action_move_to, &KelvaneWindow::move_to},
        {&Ui_KelvaneWindow::action_validate_tgs, &KelvaneWindow::validate_tgs},
        {&Ui_KelvaneWindow::action_donate, &KelvaneWindow::help_donate},
        {&Ui_KelvaneWindow::action_delete, &KelvaneWindow::delete_selected},
        {&Ui_KelvaneWindow::action_export, &KelvaneWindow::document_export},
        {&Ui_KelvaneWindow::action_export_as, &KelvaneWindow::document_export_as},
        {&Ui_KelvaneWindow::action_export_sequence, &KelvaneWindow::document_export_sequence},
        {&Ui_KelvaneWindow::action_cut, &KelvaneWindow::cut},
        {&Ui_KelvaneWindow::action_paste, &KelvaneWindow::paste},
    };
    for ( const auto& row : window_wiring )
    {
        // The lambda copies the member pointer, so it holds no reference to the loop variable. It
        // also swallows the checked flag that triggered sends, which these operations do not take.
        auto operation = row.operation;
        QObject::connect(this->*row.action, &QAction::triggered, parent,
                         [this, operation] { (parent->*operation)(); });
    }
    // The const slots cannot go through the table's member type.
    QObject::connect(action_copy, &QAction::triggered, parent, [this] { parent->copy(); });
    QObject::connect(action_duplicate, &QAction::triggered, parent,
                     [this] { parent->duplicate_selection(); });
    // The cast makes name lookup start in SelectionManager instead of in the window class.
    QObject::connect(action_paste_as_composition, &QAction::triggered, parent,
                     [this] { static_cast<SelectionManager*>(parent)->paste_as_composition(); });
    // Closing the window, unlike quitting the application outright, sends a close event, which the
    // window can refuse.
    QObject::connect(action_quit, &QAction::triggered, parent, &QWidget::close);

    // Operations of the private state.
    static const PrivateWiring private_wiring[] = {
        {&Ui_KelvaneWindow::action_validate_discord, &Private::validate_discord},
        {&Ui_KelvaneWindow::action_new_layer, &Private::layer_new_layer},
        {&Ui_KelvaneWindow::action_new_group, &Private::layer_new_group},
        {&Ui_KelvaneWindow::action_new_fill, &Private::layer_new_fill},
        {&Ui_KelvaneWindow::action_new_stroke, &Private::layer_new_stroke},
        {&Ui_KelvaneWindow::action_import_image, &Private::import_image},
        {&Ui_KelvaneWindow::action_document_cleanup, &Private::cleanup_document},
        {&Ui_KelvaneWindow::action_object_to_path, &Private::to_path},
        {&Ui_KelvaneWindow::action_svg_preview, &Private::preview_svg},
        {&Ui_KelvaneWindow::action_rive_preview, &Private::preview_rive},
        {&Ui_KelvaneWindow::action_new_precomp, &Private::add_composition},
        {&Ui_KelvaneWindow::action_text_put_on_path, &Private::text_put_on_path},
        {&Ui_KelvaneWindow::action_text_remove_from_path, &Private::text_remove_from_path},
        {&Ui_KelvaneWindow::action_insert_emoji, &Private::insert_emoji},
        {&Ui_KelvaneWindow::action_open_lottiefiles, &Private::import_from_lottiefiles},
    };
    for ( const auto& row : private_wiring )
    {
        auto operation = row.operation;
        QObject::connect(this->*row.action, &QAction::triggered, parent,
                         [this, operation] { (this->*operation)(); });
    }
    QObject::connect(action_import, &QAction::triggered, parent, [this] { import_file(); });
    // Both Lottie previews run the same method and differ only in the string they pass.
    QObject::connect(action_lottie_preview, &QAction::triggered, parent,
                     [this] { preview_lottie("svg"); });
    QObject::connect(action_lottie_canvas_preview, &QAction::triggered, parent,
                     [this] { preview_lottie("canvas"); });
    QObject::connect(action_trace_bitmap, &QAction::triggered, parent,
                     [this] { trace_dialog(parent->current_shape()); });
    // comp is read when the action fires, not when it is connected, so the command works on the
    // composition current at that moment and does nothing when there is none.
    QObject::connect(action_new_precomp_selection, &QAction::triggered, parent, [this] {
        if ( comp )
            objects_to_new_composition(comp, cleaned_selection(), &comp->shapes, -1);
    });
    // The canvas itself is the receiver here, so the window has no part in the flip.
    QObject::connect(action_flip_view, &QAction::triggered, canvas, &Canvas::flip_horizontal);

    // Dialogs on the current composition and document.
    QObject::connect(action_resize, &QAction::triggered, parent, [this] {
        if ( comp )
            ResizeDialog(parent).resize_composition(comp);
    });
    // The dialog is a temporary: exec blocks until the user closes it, and the dialog is destroyed
    // at the end of the statement. TimingDialog takes comp in its constructor, so the null test
    // has to come first.
    QObject::connect(action_timing, &QAction::triggered, parent, [this] {
        if ( comp )
            TimingDialog(comp, parent).exec();
    });
    QObject::connect(action_metadata, &QAction::triggered, parent,
                     [this] { DocumentMetadataDialog(current_document.get(), parent).exec(); });

    // QMenu::triggered fires for whichever entry was chosen and passes it along, so entries added
    // later are covered by this one connection.
    QObject::connect(menu_new_comp_layer, &QMenu::triggered, parent,
                     [this](QAction* action) { layer_new_comp_action(action); });
    QObject::connect(action_open_last, &QAction::triggered, parent, [this] {
        // front must not be called on an empty list, so this check stays even though the action is
        // also disabled when an empty list is read.
        if ( !recent_files.isEmpty() )
            document_open_from_filename(recent_files.front(), {});
    });
    add_modifier_menu_action<model::Repeater>(menu_new_layer);
    add_modifier_menu_action<model::Trim>(menu_new_layer);
    add_modifier_menu_action<model::InflateDeflate>(menu_new_layer);
    add_modifier_menu_action<model::RoundCorners>(menu_new_layer);
    add_modifier_menu_action<model::OffsetPath>(menu_new_layer);
    add_modifier_menu_action<model::ZigZag>(menu_new_layer);

    // Each row fixes the three arguments of one align call. The Center rows have outside set to
    // false, and for Begin and End there is one row with each value.
    static const AlignWiring align_wiring[] = {
        {&Ui_KelvaneWindow::action_align_hor_left_out, AlignDirection::Horizontal,
         AlignPosition::Begin, true},
        {&Ui_KelvaneWindow::action_align_hor_left, AlignDirection::Horizontal, AlignPosition::Begin,
         false},
        {&Ui_KelvaneWindow::action_align_hor_center, AlignDirection::Horizontal,
         AlignPosition::Center, false},
        {&Ui_KelvaneWindow::action_align_hor_right, AlignDirection::Horizontal, AlignPosition::End,
         false},
        {&Ui_KelvaneWindow::action_align_hor_right_out, AlignDirection::Horizontal,
         AlignPosition::End, true},
        {&Ui_KelvaneWindow::action_align_vert_top_out, AlignDirection::Vertical,
         AlignPosition::Begin, true},
        {&Ui_KelvaneWindow::action_align_vert_top, AlignDirection::Vertical, AlignPosition::Begin,
         false},
        {&Ui_KelvaneWindow::action_align_vert_center, AlignDirection::Vertical,
         AlignPosition::Center, false},
        {&Ui_KelvaneWindow::action_align_vert_bottom, AlignDirection::Vertical, AlignPosition::End,
         false},
        {&Ui_KelvaneWindow::action_align_vert_bottom_out, AlignDirection::Vertical,
         AlignPosition::End, true},
    };
    for ( const auto& row : align_wiring )
    {
        // row is a reference, but capturing it by value copies the whole struct, so each lambda
        // keeps its own direction, position and flag.
        QObject::connect(this->*row.action, &QAction::triggered, parent,
                         [this, row] { align(row.direction, row.position, row.outside); });
    }

    init_playback_actions();
    init_undo_actions();
    init_select_all();
}

namespace {

/// Widgets whose text Select All can select: they all have a selectAll slot.
bool selects_all_text(const QWidget* widget)
{
    // qobject_cast also accepts subclasses and yields null for a null widget. QPlainTextEdit does
    // not derive from QTextEdit and so needs a test of its own. A class added here must have a
    // slot named selectAll, because init_select_all calls it by that name.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

/// Whether widget belongs to window, also inside a dock floating in a window of its own.
bool belongs_to(const QWidget* widget, const QWidget* window)
{
    // Climbs the parent chain, starting with the widget itself, so the window counts as its own
    // and a null widget gives false. QWidget::isAncestorOf would not do: it stops at the border of
    // a separate window, while the parent chain goes on.
    for ( ; widget; widget = widget->parentWidget() )
        if ( widget == window )
            return true;
    return false;
}

} // namespace

void KelvaneWindow::Private::init_select_all()
{
    // The application object outlives the window. With focus_watch as context object, the
    // connection ends when focus_watch is destroyed, and the lambda no longer touches this state.
    QObject::connect(qApp, &QApplication::focusChanged, &focus_watch,
                     [this](QWidget*, QWidget* now) { follow_text_focus(now); });
    // The accepted widget classes share no base class that declares selectAll, so the slot is
    // called by name through the meta-object system. A misspelt name would compile and fail only
    // at run time.
    QObject::connect(action_select_all, &QAction::triggered, parent, [this] {
        if ( select_all_target )
            QMetaObject::invokeMethod(select_all_target.data(), "selectAll");
    });
    // focusChanged reports only later changes, so a field that already has the focus has to be
    // passed in by hand.
    follow_text_focus(QApplication::focusWidget());
}

void KelvaneWindow::Private::follow_text_focus(QWidget* now)
{
    // Opening the Edit menu moves the focus into the menu, or nowhere: the field it came
    // from is still the one the user means.
    if ( !now || (now->window()->windowFlags() & Qt::Popup) == Qt::Popup )
        return;
    // The conditional binds more loosely than &&, so both tests must hold for now to be stored. A
    // button that gets here fails the second test and clears the target.
    select_all_target = belongs_to(now, parent) && selects_all_text(now) ? now : nullptr;
    // Disabling the action also switches off its shortcut, so the key combination goes on to the
    // focused widget.
    action_select_all->setEnabled(select_all_target);
}

// Links four parties: the actions, play_controls, play_controls_2 and the time slider.
// play_controls is the hub: the actions call it, and the other two hear of changes through its
// signals.
void KelvaneWindow::Private::init_playback_actions()
{
    QObject::connect(action_play, &QAction::triggered, play_controls,
                     &FrameControlsWidget::toggle_play);
    // The text follows the signal and not the click, so playback started from play_controls_2
    // changes the action as well.
    QObject::connect(play_controls, &FrameControlsWidget::play_started, parent, [this] {
        action_play->setText(KelvaneWindow::tr("Pause"));
        action_play->setIcon(QIcon::fromTheme("media-playback-pause"));
    });
    QObject::connect(play_controls, &FrameControlsWidget::play_stopped, parent, [this] {
        action_play->setText(KelvaneWindow::tr("Play"));
        action_play->setIcon(QIcon::fromTheme("media-playback-start"));
    });
    // setChecked emits toggled but not triggered. As the way back listens to triggered, a state
    // set from the controls does not return to them; connecting toggled would close a loop. The
    // loop action below is wired in the same way.
    QObject::connect(play_controls, &FrameControlsWidget::record_toggled, action_record,
                     &QAction::setChecked);
    QObject::connect(action_record, &QAction::triggered, play_controls,
                     &FrameControlsWidget::set_record_enabled);
    QObject::connect(action_frame_first, &QAction::triggered, play_controls,
                     &FrameControlsWidget::go_first);
    QObject::connect(action_frame_prev, &QAction::triggered, play_controls,
                     &FrameControlsWidget::go_prev);
    QObject::connect(action_frame_next, &QAction::triggered, play_controls,
                     &FrameControlsWidget::go_next);
    QObject::connect(action_frame_last, &QAction::triggered, play_controls,
                     &FrameControlsWidget::go_last);
    QObject::connect(play_controls, &FrameControlsWidget::loop_changed, action_play_loop,
                     &QAction::setChecked);
    QObject::connect(action_play_loop, &QAction::triggered, play_controls,
                     &FrameControlsWidget::set_loop);

    // The compact timeline follows the main frame controls and drives them back.
    QObject::connect(play_controls, &FrameControlsWidget::min_changed, play_controls_2,
                     &FrameControlsWidget::set_min);
    // max_changed carries the last reachable frame; set_max takes the end, one past it.
    QObject::connect(play_controls, &FrameControlsWidget::max_changed, play_controls_2,
                     [this](int last) { play_controls_2->set_max(last + 1); });
    QObject::connect(play_controls, &FrameControlsWidget::fps_changed, play_controls_2,
                     &FrameControlsWidget::set_fps);
    // Together with the reverse connections below, these form cycles. A cycle ends only when a
    // control emits nothing for a state it is already in, so play, pause, set_loop and set_frame
    // must keep to that.
    QObject::connect(play_controls, &FrameControlsWidget::play_started, play_controls_2,
                     &FrameControlsWidget::play);
    QObject::connect(play_controls, &FrameControlsWidget::play_stopped, play_controls_2,
                     &FrameControlsWidget::pause);
    QObject::connect(play_controls, &FrameControlsWidget::loop_changed, play_controls_2,
                     &FrameControlsWidget::set_loop);
    QObject::connect(play_controls, &FrameControlsWidget::frame_selected, play_controls_2,
                     &FrameControlsWidget::set_frame);
    QObject::connect(play_controls_2, &FrameControlsWidget::play_started, play_controls,
                     &FrameControlsWidget::play);
    QObject::connect(play_controls_2, &FrameControlsWidget::play_stopped, play_controls,
                     &FrameControlsWidget::pause);
    QObject::connect(play_controls_2, &FrameControlsWidget::loop_changed, play_controls,
                     &FrameControlsWidget::set_loop);
    // Also the last leg for the slider, whose moves come out as this signal of play_controls_2.
    QObject::connect(play_controls_2, &FrameControlsWidget::frame_selected, play_controls,
                     &FrameControlsWidget::set_frame);

    // QSlider clamps its value to the range, so the range has to arrive before the frame. Lowering
    // the maximum can move the slider too: at 80, a new maximum of 59 sets it to 59 and emits
    // valueChanged.
    QObject::connect(play_controls, &FrameControlsWidget::min_changed, scroll_time,
                     &QSlider::setMinimum);
    // The slider's maximum is inclusive, so the last frame goes in unchanged. When max_changed
    // sends 59, the slider gets 59 while play_controls_2 gets 60.
    QObject::connect(play_controls, &FrameControlsWidget::max_changed, scroll_time,
                     &QSlider::setMaximum);
    QObject::connect(play_controls, &FrameControlsWidget::frame_selected, scroll_time,
                     &QSlider::setValue);
    // Connects a signal to a signal: moving the slider to 30 makes play_controls_2 emit
    // frame_selected(30), which calls set_frame(30) on play_controls. If that reports frame 30
    // back, setValue(30) changes nothing and emits nothing, so the round ends.
    QObject::connect(scroll_time, &QSlider::valueChanged, play_controls_2,
                     &FrameControlsWidget::frame_selected);
}

// Everything goes through the group, which forwards to its active stack and signals again when
// another stack becomes active. Switching documents therefore needs no new connections.
void KelvaneWindow::Private::init_undo_actions()
{
    QUndoGroup* group = parent->undo_group;
    // An undo step may add or remove thousands of rows: the views catch up once at its end.
    QObject::connect(action_redo, &QAction::triggered, group, [group] {
        // The batch lives until the lambda returns, so the whole step falls inside it. Without the
        // named variable it would end before redo runs.
        app::UpdateBatch batch;
        group->redo();
    });
    QObject::connect(group, &QUndoGroup::canRedoChanged, action_redo, &QAction::setEnabled);
    // The lambda reads redo_text when the signal arrives, so after a language change it uses the
    // pattern that retranslateUi stored last. For this the pattern needs a place marker such as
    // %1.
    QObject::connect(group, &QUndoGroup::redoTextChanged, action_redo,
                     [this](const QString& text) { action_redo->setText(redo_text.arg(text)); });
    QObject::connect(action_undo, &QAction::triggered, group, [group] {
        app::UpdateBatch batch;
        group->undo();
    });
    QObject::connect(group, &QUndoGroup::canUndoChanged, action_undo, &QAction::setEnabled);
    QObject::connect(group, &QUndoGroup::undoTextChanged, action_undo,
                     [this](const QString& text) { action_undo->setText(undo_text.arg(text)); });
    view_undo->setGroup(group);
}

// Call it once: a further call would connect the menu again, and one click would then open the
// file twice. The list is loaded first because reload_recent_menu builds the entries from it.
void KelvaneWindow::Private::read_recent_files()
{
    recent_files = app::settings::get<QStringList>("open_save", "recent_files");
    action_open_last->setEnabled(!recent_files.isEmpty());
    reload_recent_menu();
    // Connected to the menu and not to its entries, so the connection survives each rebuild of the
    // menu.
    QObject::connect(menu_open_recent, &QMenu::triggered, parent,
                     &KelvaneWindow::document_open_recent);
}

// Rebuilds the menu from recent_files in list order, so the newest file is on top. Any change to
// the list has to be followed by a call to this method.
void KelvaneWindow::Private::reload_recent_menu()
{
    QString icon_file = app::ApplicationCore::instance()->data_file("images/kelvane-file.svg");
    QIcon icon = icon_file.isEmpty() ? QIcon() : QIcon(icon_file);
    // clear also deletes the old entries, since the menu is their parent and they are shown in no
    // other widget.
    menu_open_recent->clear();
    for ( const QString& path : recent_files )
    {
        QAction* entry = new QAction(icon, QFileInfo(path).fileName(), menu_open_recent);
        entry->setToolTip(path);
        entry->setData(path);
        menu_open_recent->addAction(entry);
    }
}

// Moves a path to the front of the list, or adds it there, then cuts the list to the configured
// length. The limit is read on each call, so a changed setting takes effect with the next file.
void KelvaneWindow::Private::most_recent_file(const QString& path)
{
    // Removing first keeps each path in the list once: a, b, c with c opened again becomes c, a,
    // b. Paths are compared as plain text, so two spellings of one file count as two.
    recent_files.removeAll(path);
    recent_files.push_front(path);
    action_open_last->setEnabled(true);
    // A stored value below the declared range counts as 0.
    int max = std::max(0, app::settings::get<int>("open_save", "max_recent_files"));
    // With a limit of 5 and six entries, the entry at index 5, the oldest, is erased. The test
    // keeps begin() + max from pointing past the end of a shorter list.
    if ( max < recent_files.size() )
        recent_files.erase(recent_files.begin() + max, recent_files.end());
    reload_recent_menu();
}

void KelvaneWindow::Private::retranslateUi(QMainWindow* window)
{
    // The qualified name calls the form's version; without it the method would call itself without
    // end. It has to come first, because it puts the bare patterns back into the undo and redo
    // actions.
    Ui_KelvaneWindow::retranslateUi(window);
    if ( label_recording )
        label_recording->setText(KelvaneWindow::tr("Recording Keyframes"));
    // Store the patterns before the actions get their full texts below. In the other order the
    // name of the current step would become part of the pattern.
    redo_text = action_redo->text();
    undo_text = action_undo->text();
    if ( current_document )
    {
        // A language change alone makes the undo group emit no signal, so the step names are
        // filled in here by hand.
        action_undo->setText(undo_text.arg(current_document->undo_stack().undoText()));
        action_redo->setText(redo_text.arg(current_document->undo_stack().redoText()));
    }
    // The tools are held in the registry and not in the form, so the form's translation does not
    // reach them. The registry maps a group to its tools by priority, hence the two loops.
    for ( const auto& [group, tools] : tools::Registry::instance() )
        for ( const auto& [priority, tool] : tools )
            tool->retranslate();
}

} // namespace kelvane::gui
