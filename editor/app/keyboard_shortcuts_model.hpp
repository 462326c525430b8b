#pragma once

#include <QAbstractItemModel>

namespace kelvane::app::settings {

class ShortcutSettings;
struct ShortcutAction;

/**
 * The shortcut registry as a tree: groups at the top, their entries below with name, icon
 * and key sequence. Reads the registry on every call; edits of the key sequence column go
 * straight into the registry and onto the live action.
 *
 * Index identifiers: 1000 + g for group g, g for an entry of group g.
 */
class KeyboardShortcutsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit KeyboardShortcutsModel(ShortcutSettings* settings, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// The entry of an entry row, else null.
    ShortcutAction* action(const QModelIndex& index) const;

public Q_SLOTS:
    void begin_change_data();
    void end_change_data();

private:
    ShortcutSettings* settings;
};

} // namespace kelvane::app::settings
