#pragma once

#include "property_model_base.hpp"

namespace kelvane::gui::item_models {

/**
 * The whole document in five columns (Name, Value, Group Color, Visible, Locked) under its
 * assets root, for the timeline: only the properties that can be animated on screen, and
 * the children of every node after its property rows, last item first.
 */
class PropertyModelFull : public PropertyModelBase
{
    Q_OBJECT

public:
    enum Column
    {
        ColumnName = 0,
        ColumnValue = 1,
        ColumnColor = 2,
        ColumnVisible = 3,
        ColumnLocked = 4,
        ColumnCount,
    };

    explicit PropertyModelFull(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    std::pair<model::VisualNode*, int> drop_position(const QModelIndex& parent, int row,
                                                     int column) const override;

    PropertyModelBase::Private* dd() const;

protected:
    void on_document_reset() override;

private:
    class Private;
};

} // namespace kelvane::gui::item_models
