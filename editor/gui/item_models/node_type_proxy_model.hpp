#pragma once

#include <vector>

#include <QSortFilterProxyModel>

namespace kelvane::gui::item_models {

/**
 * Node picker filter over a document-backed model: keeps nodes of the allowed classes and
 * the containers that lead to them; only allowed nodes can be selected.
 */
class NodeTypeProxyModel : public QSortFilterProxyModel
{
public:
    explicit NodeTypeProxyModel(QObject* parent = nullptr);

    void allow_type(const QMetaObject* type);

    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    std::vector<const QMetaObject*> container_types;
    std::vector<const QMetaObject*> allowed_types;
};

} // namespace kelvane::gui::item_models
