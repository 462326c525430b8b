/*
 * Computes one grid for all items and places them in it. setGeometry runs do_layout for real,
 * which moves the items and records the grid size for sizeHint; heightForWidth runs it as a test,
 * which changes nothing. The item size is either fixed or derived from the preferred column count
 * and the width limits. The layout owns its items until takeAt hands them out.
 */
#include "flow_layout.hpp"

#include <algorithm>
#include <cmath>

using namespace kelvane::gui;

namespace {

// Rounds up for a positive b: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
int ceil_div(int a, int b)
{
    return (a + b - 1) / b;
}

} // namespace

FlowLayout::FlowLayout(int preferred_columns, int min_item_width, int max_item_width,
                       QWidget* parent)
    : QLayout(parent), min_item_width(min_item_width), max_item_width(max_item_width),
      preferred_columns(preferred_columns)
{}

FlowLayout::~FlowLayout()
{
    qDeleteAll(items);
}

void FlowLayout::set_fixed_item_size(const QSize& size)
{
    fixed_item_size = size;
    invalidate();
}

void FlowLayout::set_orientation(Qt::Orientation orientation)
{
    this->orientation = orientation;
    invalidate();
}

bool FlowLayout::valid_index(int index) const
{
    return index >= 0 && index < items.size();
}

QSize FlowLayout::do_layout(const QRect& rect, bool test_only) const
{
    const int n = items.size();
    if ( n == 0 )
        return QSize(0, 0);

    QMargins margins = contentsMargins();
    const int s = spacing();
    const int x0 = rect.x() + margins.left();
    const int y0 = rect.y() + margins.top();
    const int avail_w = rect.width() - margins.left() - margins.right();
    const int avail_h = rect.height() - margins.top() - margins.bottom();

    int columns = 1;
    int rows = 1;
    int item_w = 0;
    int item_h = 0;

    // Degenerate sizes (no room, no columns asked for) fall back to a single line rather than
    // dividing by zero.
    if ( fixed_item_size.width() >= 0 && fixed_item_size.height() >= 0 )
    {
        item_w = fixed_item_size.width();
        item_h = fixed_item_size.height();
        if ( orientation == Qt::Horizontal )
        {
            // One spacing is added to the width because n items have n - 1 gaps: 320 pixels, items
            // of 100 and a spacing of 10 give 330 / 110 = 3 columns. One column remains when not
            // even one item fits.
            columns = item_w + s > 0 ? std::max(1, (avail_w + s) / (item_w + s)) : 1;
            rows = ceil_div(n, columns);
        }
        else
        {
            rows = item_h + s > 0 ? std::max(1, (avail_h + s) / (item_h + s)) : 1;
            columns = ceil_div(n, rows);
        }
    }
    else
    {
        columns = std::max(1, preferred_columns);
        item_w = (avail_w - (columns - 1) * s) / columns;
        if ( item_w < min_item_width )
        {
            // Too narrow for the preferred count, so as many minimum-width columns as fit are
            // used. With 400 available, spacing 10 and a minimum of 100, four columns of 92 become
            // 410 / 110 = 3 columns of 100. If not one fits, the squeezed preferred grid stays.
            int c = min_item_width + s > 0 ? (avail_w + s) / (min_item_width + s) : 0;
            if ( c > 0 )
            {
                columns = c;
                item_w = min_item_width;
            }
        }
        else if ( item_w > max_item_width )
        {
            // Too wide, so the columns are counted again, up to the number of items. With 400
            // available, spacing 10 and a maximum of 120, 410 / 130 rounds up to 4 columns of 92;
            // with three items it is 3 columns of 120.
            int c = max_item_width + s > 0
                        ? int(std::ceil(double(avail_w + s) / (max_item_width + s)))
                        : 0;
            c = std::min(c, n);
            if ( c > 0 )
            {
                columns = c;
                item_w = std::min(max_item_width, (avail_w - (c - 1) * s) / c);
            }
        }
        rows = ceil_div(n, columns);
        item_h = (avail_h - (rows - 1) * s) / rows;
        if ( item_h < item_w && !test_only )
        {
            item_w = std::max(min_item_width, item_h);
            columns = item_w + s > 0 ? std::max(1, (avail_w + s) / (item_w + s)) : 1;
        }
    }

    QSize grid(columns * item_w + (columns - 1) * s, rows * item_h + (rows - 1) * s);
    if ( test_only )
        return grid;
    contents_size = grid;

    for ( int i = 0; i < n; i++ )
    {
        int column, row;
        if ( orientation == Qt::Horizontal )
        {
            // Item 5 with three columns goes to column 2, row 1; with three rows in the other
            // direction, to row 2, column 1.
            column = i % columns;
            row = i / columns;
        }
        else
        {
            row = i % rows;
            column = i / rows;
        }
        items[i]->setGeometry(
            QRect(x0 + column * (item_w + s), y0 + row * (item_h + s), item_w, item_h));
    }
    return contents_size;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items.push_back(item);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return QLayout::expandingDirections();
}

QSize FlowLayout::minimumSize() const
{
    // Room for the largest single item is enough, since the others can wrap.
    QSize size(-1, -1);
    for ( auto item : items )
        size = size.expandedTo(item->minimumSize());
    QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if ( !items.empty() )
        do_layout(rect, false);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Null past the end is what stops the usual loop over a layout's items.
    return valid_index(index) ? items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return valid_index(index) ? items.takeAt(index) : nullptr;
}

int FlowLayout::count() const
{
    return items.size();
}

bool FlowLayout::hasHeightForWidth() const
{
    return orientation == Qt::Horizontal;
}

int FlowLayout::heightForWidth(int width) const
{
    if ( items.empty() )
        return 0;
    return do_layout(QRect(0, 0, width, 0), true).height();
}

QSize FlowLayout::sizeHint() const
{
    // Before the first real pass contents_size is -1 by -1, and the minimum size is used.
    if ( contents_size.width() >= 0 && contents_size.height() >= 0 )
    {
        QMargins margins = contentsMargins();
        return contents_size +
               QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    return minimumSize();
}
