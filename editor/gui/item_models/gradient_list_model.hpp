/*
 * Declares a table model that reads its rows straight from the assets given to set_defs() and
 * keeps no copy of them. The private slots come in begin and end pairs that bracket each change of
 * the list, as Qt requires of row changes. Callers move between cells and gradients with
 * gradient() and gradient_to_index().
 */
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace kelvane::model {
class Assets;
class DocumentNode;
class GradientColors;
} // namespace kelvane::model

namespace kelvane::gui::item_models {

/// The gradient colour assets of a document: preview, name and number of users, editable
/// with undo.
class GradientListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The values are the column numbers themselves, so their order is the order of the columns.
    enum Column
    {
        ColumnGradient,
        ColumnName,
        ColumnUsers,
        // Stays last so that it equals the number of columns before it.
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    // May be called again to switch documents; null empties the table.
    void set_defs(model::Assets* assets);
    model::GradientColors* gradient(const QModelIndex& index) const;
    // Gives the cell in the first column, or an invalid index for a gradient not listed.
    QModelIndex gradient_to_index(model::GradientColors* gradient) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private slots:
    void on_add_begin(int row);
    void on_add_end(kelvane::model::DocumentNode* node);
    void on_remove_begin(int row);
    void on_remove_end(kelvane::model::DocumentNode* node);
    void on_move_begin(int from, int to);
    void on_move_end(kelvane::model::DocumentNode* node, int from, int to);

private:
    void follow(model::GradientColors* gradient);
    void unfollow_all();
    void cell_changed(model::GradientColors* gradient, int column, const QList<int>& roles);

    // Guarded: the document and its assets may go away before the model.
    QPointer<model::Assets> defs;
};

} // namespace kelvane::gui::item_models
