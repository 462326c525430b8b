#pragma once

#include "property_model_base.hpp"

namespace kelvane::gui::item_models {

/**
 * One object and all of its properties in two columns (Name, Value), for the property dock.
 * Sub-objects and referenced assets are nested below the property that holds them.
 */
class PropertyModelSingle : public PropertyModelBase
{
    Q_OBJECT

public:
    explicit PropertyModelSingle(QObject* parent = nullptr);

    void set_object(model::Object* object);

    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    std::pair<model::VisualNode*, int> drop_position(const QModelIndex& parent, int row,
                                                     int column) const override;

private:
    class Private;
};

} // namespace kelvane::gui::item_models
