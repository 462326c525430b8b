/*
 * Mirrors a document's composition list as tabs and turns tab actions into commands on that list.
 * Closing and duplicating do not touch the tabs: the list's signals call setup_composition and
 * on_precomp_removed, which adjust the bar. Choosing a tab runs through fw_switch to
 * switch_composition. Tab and list indices differ during a removal, so code that starts from a
 * composition looks its index up in the list. Rebuilding the bar and removing a tab block signals,
 * so intermediate states are not reported.
 */
#include "editor/gui/widgets/composition_tab_bar.hpp"

#include <QCursor>
#include <QIcon>
#include <QInputDialog>
#include <QMenu>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::gui {

namespace {

// The tab bar holds its document in a QPointer, so null here covers both no document and one
// already destroyed.
model::CompositionList* compositions_of(model::Document* document)
{
    return document ? document->assets()->compositions() : nullptr;
}

} // namespace

CompositionTabBar::CompositionTabBar(QWidget* parent) : ClickableTabBar(parent)
{
    setDocumentMode(true);
    setExpanding(false);
    setAutoHide(true);
    setDrawBase(false);
    connect(this, &QTabBar::currentChanged, this, &CompositionTabBar::fw_switch);
    connect(this, &QTabBar::tabCloseRequested, this, &CompositionTabBar::on_close);
    connect(this, &ClickableTabBar::context_menu_requested, this, &CompositionTabBar::on_menu);
}

CompositionTabBar::~CompositionTabBar() = default;

// Returns null for an index outside the list, such as the -1 a tab bar without tabs reports.
model::Composition* CompositionTabBar::composition_at(int index) const
{
    model::CompositionList* list = compositions_of(document);
    if ( !list || index < 0 || index >= list->values.size() )
        return nullptr;
    return list->values[index];
}

void CompositionTabBar::set_document(model::Document* new_document)
{
    // Keeps currentChanged quiet while tabs go and come, so fw_switch does not report a switch.
    // The previous state is restored at the end, in case a caller had blocked signals already.
    const bool blocked = blockSignals(true);
    if ( model::CompositionList* old_list = compositions_of(document) )
        disconnect(old_list, nullptr, this, nullptr);
    while ( count() > 0 )
        removeTab(0);
    document = new_document;

    if ( model::CompositionList* list = compositions_of(document) )
    {
        for ( int i = 0; i < list->values.size(); i++ )
            setup_composition(list->values[i], i);
        connect(list, &model::DocumentNode::docnode_child_remove_begin, this,
                &CompositionTabBar::on_precomp_removed);
        connect(list, &model::CompositionList::precomp_added, this,
                &CompositionTabBar::setup_composition);
    }
    blockSignals(blocked);
}

void CompositionTabBar::set_current_composition(model::Composition* composition)
{
    model::CompositionList* list = compositions_of(document);
    // QTabBar ignores an index of -1, so an unknown or null composition leaves the current tab
    // alone. Otherwise a change of tab emits switch_composition through fw_switch.
    setCurrentIndex(list && composition ? list->values.find_index(composition) : -1);
}

void CompositionTabBar::setup_composition(model::Composition* composition, int index)
{
    insertTab(index, composition->tree_icon(), composition->object_name());
    // Needs the tab to be there already, since apply_color ignores an index beyond the tabs.
    apply_color(composition);
    // The tab is found again from the composition's place in the list each time, so tabs
    // inserted or removed before it never leave these connections on the wrong tab.
    QPointer<model::Composition> guarded = composition;
    connect(composition, &model::DocumentNode::name_changed, this, [this, guarded] {
        if ( guarded )
            if ( model::CompositionList* list = compositions_of(document) )
                setTabText(list->values.find_index(guarded), guarded->object_name());
    });
    connect(composition, &model::VisualNode::docnode_group_color_changed, this, [this, guarded] {
        if ( guarded )
            apply_color(guarded);
    });
}

void CompositionTabBar::apply_color(model::Composition* composition)
{
    model::CompositionList* list = compositions_of(document);
    const int index = list ? list->values.find_index(composition) : -1;
    if ( index < 0 || index >= count() )
        return;
    // Zero alpha counts as no group colour and gives the palette's text colour. Any other alpha is
    // raised to 255, so a colour at alpha 40 still gives opaque text.
    QColor color = composition->group_color.get();
    if ( color.alpha() == 0 )
        color = palette().color(QPalette::WindowText);
    else
        color.setAlpha(255);
    setTabTextColor(index, color);
}

void CompositionTabBar::fw_switch(int index)
{
    if ( model::Composition* composition = composition_at(index) )
        emit switch_composition(composition, index);
}

void CompositionTabBar::on_precomp_removed(int index)
{
    // Heard before the composition leaves the list: until it does, tab indices after it are
    // one short of list indices. Its tab goes first and quietly (the current composition stays
    // the same when another tab goes), then a switch is asked for with the list index the
    // chosen composition has.
    model::CompositionList* list = compositions_of(document);
    if ( !list || index < 0 || index >= count() )
        return;
    // Read before the tab goes, because removeTab moves the current index.
    const bool was_current = index == currentIndex();
    const bool blocked = blockSignals(true);
    removeTab(index);
    if ( was_current && count() > 0 )
        setCurrentIndex(0);
    blockSignals(blocked);
    if ( !was_current || count() == 0 )
        return;
    // The composition being removed is still in the list. With A, B, C and A removed, tab 0 is now
    // B, which is list entry 1; with C removed, tab 0 is A, entry 0. The count check above ensures
    // that another entry exists.
    model::Composition* target = list->values[index == 0 ? 1 : 0];
    emit switch_composition(target, list->values.find_index(target));
}

void CompositionTabBar::on_close(int index)
{
    // The first composition cannot be closed from its tab: index 0, like -1, gives null and ends
    // here.
    model::Composition* composition = index >= 1 ? composition_at(index) : nullptr;
    if ( !composition )
        return;
    document->push_command(new command::RemoveObject<model::Composition>(
        composition, &compositions_of(document)->values));
}

void CompositionTabBar::on_menu(int index)
{
    model::Composition* composition = composition_at(index);
    if ( !composition )
        return;
    // The menu runs an event loop in which the composition may be destroyed, so the actions test a
    // QPointer.
    QPointer<model::Composition> guarded = composition;
    QMenu menu(this);
    menu.addSection(composition->object_name());
    menu.addAction(
        QIcon::fromTheme(QStringLiteral("edit-delete")), tr("Delete"), this, [this, guarded] {
            if ( model::CompositionList* list = guarded ? compositions_of(document) : nullptr )
                on_close(list->values.find_index(guarded));
        });
    menu.addAction(QIcon::fromTheme(QStringLiteral("edit-duplicate")), tr("Duplicate"), this,
                   [this, guarded] {
                       if ( guarded )
                           duplicate(guarded);
                   });
    menu.addAction(QIcon::fromTheme(QStringLiteral("edit-rename")), tr("Rename"), this,
                   [this, guarded] {
                       if ( guarded )
                           rename(guarded);
                   });
    menu.exec(QCursor::pos());
}

void CompositionTabBar::duplicate(model::Composition* composition)
{
    std::unique_ptr<model::Composition> copy(
        static_cast<model::Composition*>(composition->clone_impl().release()));
    // The copy is given a new uuid before it joins the document, so it does not enter under the
    // original's identifier.
    copy->refresh_uuid();
    copy->recursive_rename();
    copy->set_time(document->current_time());
    const QString title = QObject::tr("Duplicate %1").arg(composition->object_name());
    document->push_command(new command::AddObject<model::Composition>(
        &compositions_of(document)->values, std::move(copy), -1, nullptr, title));
}

void CompositionTabBar::rename(model::Composition* composition)
{
    // The name dialog also runs an event loop, so the pointer is tested again after it closes.
    QPointer<model::Composition> guarded = composition;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Rename Composition"), tr("Name"),
                                               QLineEdit::Normal, composition->object_name(), &ok);
    if ( ok && guarded )
        guarded->name.set_undoable(name, true);
}

} // namespace kelvane::gui
