/*
 * Presents the registry's groups and entries as a two-level tree without keeping a copy. The
 * internal id of an index says whether it is a group or an entry and which group it belongs to;
 * index() and parent() convert between the two, and the other methods branch on it. Because reads
 * go straight to the registry, a change in its structure must be enclosed by begin_change_data()
 * and end_change_data().
 */
#include "editor/app/keyboard_shortcuts_model.hpp"

#include <QCoreApplication>

#include "editor/app/shortcut_settings.hpp"

namespace kelvane::app::settings {

namespace {

// Ids from here up are groups and lower ones are entries, so the scheme holds for at most 1000
// groups.
constexpr quintptr group_id_base = 1000;

} // namespace

KeyboardShortcutsModel::KeyboardShortcutsModel(ShortcutSettings* settings, QObject* parent)
    : QAbstractItemModel(parent), settings(settings)
{}

QModelIndex KeyboardShortcutsModel::index(int row, int column, const QModelIndex& parent) const
{
    // `parent` must be a group: under group 2, with id 1002, entries get id 2. The row is not
    // checked here; action() does that when the entry is looked up.
    if ( parent.isValid() )
        return createIndex(row, column, parent.internalId() - group_id_base);
    if ( row >= 0 && row < settings->get_groups().size() )
        return createIndex(row, column, group_id_base + row);
    return {};
}

QModelIndex KeyboardShortcutsModel::parent(const QModelIndex& index) const
{
    if ( !index.isValid() || index.internalId() >= group_id_base )
        return {};
    // An entry with id 2 has the parent at row 2 with id 1002. Parents are given in column 0, the
    // column that carries children in Qt's tree models.
    int group = int(index.internalId());
    return createIndex(group, 0, group_id_base + group);
}

int KeyboardShortcutsModel::rowCount(const QModelIndex& parent) const
{
    const auto& groups = settings->get_groups();
    if ( !parent.isValid() )
        return int(groups.size());
    // Entries have no children, which ends the tree at the second level.
    if ( parent.internalId() < group_id_base )
        return 0;
    int group = int(parent.internalId() - group_id_base);
    if ( group >= groups.size() )
        return 0;
    return int(groups[group].actions.size());
}

int KeyboardShortcutsModel::columnCount(const QModelIndex&) const
{
    return 2;
}

ShortcutAction* KeyboardShortcutsModel::action(const QModelIndex& index) const
{
    if ( !index.isValid() || index.internalId() >= group_id_base )
        return nullptr;
    const auto& groups = settings->get_groups();
    int group = int(index.internalId());
    // An index may be older than the registry's present contents, so group and row are checked
    // again before use.
    if ( group >= groups.size() || index.row() < 0 ||
         index.row() >= int(groups[group].actions.size()) )
        return nullptr;
    return groups[group].actions[index.row()];
}

QVariant KeyboardShortcutsModel::data(const QModelIndex& index, int role) const
{
    if ( !index.isValid() )
        return {};

    if ( index.internalId() >= group_id_base )
    {
        int group = int(index.internalId() - group_id_base);
        // A group has just a label in the first column; its other cells and roles are empty.
        if ( index.column() == 0 && role == Qt::DisplayRole &&
             group < settings->get_groups().size() )
            return settings->get_groups()[group].label;
        return {};
    }

    ShortcutAction* entry = action(index);
    if ( !entry )
        return {};
    if ( index.column() == 0 )
    {
        if ( role == Qt::DisplayRole )
            return entry->label;
        if ( role == Qt::DecorationRole )
            return entry->icon;
    }
    else if ( index.column() == 1 )
    {
        // Display and edit share one value: the view and the filter use it as text, the delegate
        // as a key sequence.
        if ( role == Qt::DisplayRole || role == Qt::EditRole )
            return entry->shortcut;
        if ( role == Qt::UserRole )
            return entry->default_shortcut;
    }
    return {};
}

QVariant KeyboardShortcutsModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const
{
    if ( orientation != Qt::Horizontal || role != Qt::DisplayRole )
        return {};
    const char* context = "app::settings::KeyboardShortcutsModel";
    return section == 0 ? QCoreApplication::translate(context, "Name")
                        : QCoreApplication::translate(context, "Shortcut");
}

Qt::ItemFlags KeyboardShortcutsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    // Only the key sequence cell of an entry can be edited; names and group rows keep the base
    // flags.
    if ( index.isValid() && index.internalId() < group_id_base && index.column() == 1 )
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Refuses, by returning false, group rows, the name column, roles other than EditRole and values
// that are no key sequence. In those cases the registry is left as it was.
bool KeyboardShortcutsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ShortcutAction* entry = action(index);
    if ( !entry || index.column() != 1 || role != Qt::EditRole )
        return false;

    QKeySequence sequence;
    if ( value.canConvert<QKeySequence>() )
        sequence = value.value<QKeySequence>();
    else if ( value.canConvert<QString>() )
        sequence = QKeySequence(value.toString(), QKeySequence::PortableText);
    else
        return false;

    // Compares with the default rather than noting that an edit took place. With a default of
    // Ctrl+S, entering Ctrl+D sets the mark, entering Ctrl+S again clears it, and an empty
    // sequence sets it.
    entry->overridden = sequence != entry->default_shortcut;
    entry->shortcut = sequence;
    // An entry may have no live action; its sequence is then kept in the registry alone.
    if ( entry->action )
        entry->action->setShortcut(sequence);
    Q_EMIT dataChanged(index, index, {Qt::EditRole});
    return true;
}

// Must run before the registry changes, since views may still hold indexes to the old rows.
void KeyboardShortcutsModel::begin_change_data()
{
    beginResetModel();
}

// Must follow each begin_change_data(); views then discard their indexes and read the tree again.
void KeyboardShortcutsModel::end_change_data()
{
    endResetModel();
}

} // namespace kelvane::app::settings
