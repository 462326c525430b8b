#pragma once

#include <QAbstractListModel>
#include <QGradientStops>
#include <QLinearGradient>
#include <QSize>

#include <memory>

namespace color_widgets {

// Named gradients, one row each: the name (display), a preview (decoration) and, by edit mode,
// the name or the gradient as the edit data.
class GradientListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(ItemEditMode editMode READ editMode WRITE setEditMode)

public:
    enum ItemEditMode
    {
        EditNone = 0,     // rows are read-only
        EditName = 1,     // the edit data is the name, and renaming is allowed
        EditGradient = 2, // the edit data is a gradient brush, and setting one changes the stops
    };
    Q_ENUM(ItemEditMode)

    explicit GradientListModel(QObject* parent = nullptr);
    ~GradientListModel() override;

    QSize iconSize() const;
    void setIconSize(const QSize& size);
    ItemEditMode editMode() const;
    void setEditMode(ItemEditMode mode);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const;
    // Adds a gradient, or replaces the stops of the one of that name; returns its row.
    int setGradient(const QString& name, const QGradientStops& stops);
    int setGradient(const QString& name, const QGradient& gradient);
    bool hasGradient(const QString& name) const;
    bool removeGradient(const QString& name);
    bool renameGradient(int row, const QString& new_name);
    void clear();

    // Stops and names by row (empty for a row that does not exist) or by name.
    QGradientStops gradientStops(int row) const;
    QGradientStops gradientStops(const QString& name) const;
    QString nameFromIndex(int row) const;
    int indexFromName(const QString& name) const;
    // A horizontal gradient over the unit width carrying a row's stops.
    QLinearGradient gradientBrush(int row) const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
