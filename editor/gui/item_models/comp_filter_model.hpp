#pragma once

#include <QPersistentModelIndex>
#include <QPointer>

#include "proxy_base.hpp"

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui::item_models {

/// Shows one composition of a document-backed model as the only top-level row.
class CompFilterModel : public ProxyBase
{
    Q_OBJECT

public:
    explicit CompFilterModel(QObject* parent = nullptr);

    void set_composition(model::Composition* composition);
    model::Composition* composition() const;
    quintptr get_root_id() const;

    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;

signals:
    void composition_changed(kelvane::model::Composition* composition);

private:
    quintptr root_id = 0;
    QPersistentModelIndex root;
    // Guarded: the composition may be deleted while it is shown.
    QPointer<model::Composition> comp;
};

} // namespace kelvane::gui::item_models
