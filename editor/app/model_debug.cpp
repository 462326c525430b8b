/*
 * Writes the changes and the contents of an item model to Qt's debug log. connect_debug ties each
 * change signal to a DebugSlot holding the model's name and the signal's name, and the slot's call
 * operators differ by the arguments the signals carry. Each operator begins its line through
 * start_line and appends those arguments. print_model works apart from this and walks the tree
 * below a given index, depth first.
 */
#include "editor/app/model_debug.hpp"

#include <QDebug>

namespace kelvane::app::debug {

namespace detail {

namespace {

// QDebug sends its text when the last copy sharing it is destroyed. Returning the object keeps the
// line open, so what the caller appends lands in the same message.
QDebug start_line(const DebugSlot& slot)
{
    QDebug line = qDebug();
    if ( !slot.model_name.isEmpty() )
        line << slot.model_name;
    line << slot.signal_name;
    return line;
}

} // namespace

// Serves the two reset signals, which carry no arguments.
void DebugSlot::operator()() const
{
    start_line(*this);
}

// Serves rows and columns alike, both before and after an insertion or removal; the signal name
// tells them apart.
void DebugSlot::operator()(const QModelIndex& parent, int first, int last) const
{
    start_line(*this) << parent << first << last;
}

void DebugSlot::operator()(const QModelIndex& source, int first, int last,
                           const QModelIndex& destination, int position) const
{
    start_line(*this) << source << first << last << destination << position;
}

void DebugSlot::operator()(const QModelIndex& top_left, const QModelIndex& bottom_right,
                           const QList<int>& roles) const
{
    start_line(*this) << top_left << bottom_right << roles;
}

void DebugSlot::operator()(Qt::Orientation orientation, int first, int last) const
{
    start_line(*this) << orientation << first << last;
}

void DebugSlot::operator()(const QList<QPersistentModelIndex>& parents,
                           QAbstractItemModel::LayoutChangeHint hint) const
{
    start_line(*this) << parents << hint;
}

} // namespace detail

void print_model(const QAbstractItemModel* model, const QList<int>& columns,
                 const QList<int>& roles, const QModelIndex& parent, int indent)
{
    // Four spaces per level, so indent 2 gives 8. The output uses noquote because the padding
    // would otherwise appear in quotes.
    QString padding(4 * indent, ' ');
    qDebug().noquote() << padding << parent << "rows" << model->rowCount(parent) << "cols"
                       << model->columnCount(parent) << "ptr" << quint64(parent.internalId());

    // An empty list selects every column that the model reports under this parent.
    QList<int> shown = columns;
    if ( shown.isEmpty() )
        for ( int column = 0; column < model->columnCount(parent); ++column )
            shown.push_back(column);
    for ( int column : shown )
    {
        // These are the cells in the parent's own row, reached through its parent in turn; the
        // children follow in the loop below.
        QModelIndex cell = model->index(parent.row(), column, parent.parent());
        QDebug line = qDebug().noquote();
        for ( int role : roles )
            line << padding << "  *" << model->data(cell, role);
    }

    for ( int row = 0; row < model->rowCount(parent); ++row )
    {
        // Descends through column 0 only. An invalid index must not be passed on, because it
        // stands for the root: the walk would start again from the top and not end.
        QModelIndex child = model->index(row, 0, parent);
        if ( !child.isValid() )
            qDebug().noquote() << QString(4 * (indent + 1), ' ') << "invalid";
        else
            print_model(model, columns, roles, child, indent + 1);
    }
}

// The model is both sender and context, so the connections last as long as it does. Calling this
// twice for one model prints each change twice.
void connect_debug(QAbstractItemModel* model, const QString& name)
{
    using Model = QAbstractItemModel;
    // Holding the name by reference is enough, as the lambda is called only within this function.
    auto slot = [&name](const char* signal) {
        return detail::DebugSlot{name, QString::fromLatin1(signal)};
    };
    QObject::connect(model, &Model::columnsAboutToBeInserted, model,
                     slot("columnsAboutToBeInserted"));
    QObject::connect(model, &Model::columnsAboutToBeMoved, model, slot("columnsAboutToBeMoved"));
    QObject::connect(model, &Model::columnsAboutToBeRemoved, model,
                     slot("columnsAboutToBeRemoved"));
    QObject::connect(model, &Model::columnsInserted, model, slot("columnsInserted"));
    QObject::connect(model, &Model::columnsMoved, model, slot("columnsMoved"));
    QObject::connect(model, &Model::columnsRemoved, model, slot("columnsRemoved"));
    QObject::connect(model, &Model::dataChanged, model, slot("dataChanged"));
    QObject::connect(model, &Model::headerDataChanged, model, slot("headerDataChanged"));
    QObject::connect(model, &Model::layoutAboutToBeChanged, model, slot("layoutAboutToBeChanged"));
    QObject::connect(model, &Model::layoutChanged, model, slot("layoutChanged"));
    QObject::connect(model, &Model::modelAboutToBeReset, model, slot("modelAboutToBeReset"));
    QObject::connect(model, &Model::modelReset, model, slot("modelReset"));
    QObject::connect(model, &Model::rowsAboutToBeInserted, model, slot("rowsAboutToBeInserted"));
    QObject::connect(model, &Model::rowsAboutToBeMoved, model, slot("rowsAboutToBeMoved"));
    QObject::connect(model, &Model::rowsAboutToBeRemoved, model, slot("rowsAboutToBeRemoved"));
    QObject::connect(model, &Model::rowsInserted, model, slot("rowsInserted"));
    QObject::connect(model, &Model::rowsMoved, model, slot("rowsMoved"));
    QObject::connect(model, &Model::rowsRemoved, model, slot("rowsRemoved"));
}

} // namespace kelvane::app::debug
