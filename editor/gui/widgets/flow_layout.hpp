/*
 * Wraps equally sized items into a grid, with do_layout shared by the geometry pass and the height
 * query. The setters invalidate the layout so that the grid is worked out again.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace kelvane::gui {

/// Places every item at one common size in a grid of wrapping rows (or columns).
class FlowLayout : public QLayout
{
public:
    FlowLayout(int preferred_columns, int min_item_width, int max_item_width,
               QWidget* parent = nullptr);
    ~FlowLayout() override;

    void set_fixed_item_size(const QSize& size);
    void set_orientation(Qt::Orientation orientation);
    bool valid_index(int index) const;
    // Returns the grid size without margins; with test_only no item moves and contents_size keeps
    // its value.
    QSize do_layout(const QRect& rect, bool test_only) const;

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    QList<QLayoutItem*> items;
    int min_item_width;
    int max_item_width;
    int preferred_columns;
    // Takes effect when both sides are zero or more; otherwise the width limits decide.
    QSize fixed_item_size{-1, -1};
    Qt::Orientation orientation = Qt::Horizontal;
    // Mutable because the const do_layout records its result here.
    mutable QSize contents_size{-1, -1};
};

} // namespace kelvane::gui
