#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

namespace kelvane::app::debug {

namespace detail {

/// Writes one debug line per model signal: the model's name (when set), the signal's and
/// its arguments.
struct DebugSlot
{
    QString model_name;
    QString signal_name;

    void operator()() const;
    void operator()(const QModelIndex& parent, int first, int last) const;
    void operator()(const QModelIndex& source, int first, int last, const QModelIndex& destination,
                    int position) const;
    void operator()(const QModelIndex& top_left, const QModelIndex& bottom_right,
                    const QList<int>& roles) const;
    void operator()(Qt::Orientation orientation, int first, int last) const;
    void operator()(const QList<QPersistentModelIndex>& parents,
                    QAbstractItemModel::LayoutChangeHint hint) const;
};

} // namespace detail

/// Dumps the tree under `parent` to the debug output, `columns` (all when empty) and `roles`
/// of each row, indented by depth.
void print_model(const QAbstractItemModel* model, const QList<int>& columns,
                 const QList<int>& roles, const QModelIndex& parent = {}, int indent = 0);

/// Makes the model report each structural and data-change signal on the debug output,
/// every line prefixed with `name`.
void connect_debug(QAbstractItemModel* model, const QString& name);

} // namespace kelvane::app::debug
