/*
 * Shows a palette as a grid of cells and turns mouse and key input into a selected palette index.
 * Private holds the palette and the layout arithmetic, and its select() is the one place where the
 * selection changes. The constructor connects the palette's signals, so edits made directly on
 * palette() also shift or clear the selection and repaint. Cells count from 0 in drawing order,
 * while indices count palette entries; cell_of and index_of convert between them, and they differ
 * by one when the clear cell is shown.
 */
#include "compat/color_widgets/swatch.hpp"

#include "compat/color_widgets/color_utils.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace color_widgets {

namespace {
// Kept apart from -1, which already stands for the clear cell or no selection.
constexpr int no_cell = -2;
}

class Swatch::Private
{
public:
    explicit Private(Swatch* swatch) : swatch(swatch) {}

    int offset() const { return show_clear ? 1 : 0; }
    int cell_count() const { return palette.count() + offset(); }

    // A forced count wins over the palette's own, and without either as many cells as fit the
    // width are used: 100 pixels with 16 pixel cells give 6. The result is at least 1, which
    // cell_rect needs for its division.
    int columns() const
    {
        if ( forced_columns > 0 )
            return forced_columns;
        if ( palette.columns() > 0 )
            return palette.columns();
        return qMax(1, swatch->width() / qMax(1, color_size.width()));
    }

    // Cell 7 in 3 columns is column 7 % 3 = 1, row 7 / 3 = 2, so with 16 pixel cells its corner is
    // at (16, 32).
    QRect cell_rect(int cell) const
    {
        int cols = columns();
        return QRect(
            QPoint((cell % cols) * color_size.width(), (cell / cols) * color_size.height()),
            color_size);
    }

    // Palette index to cell and back; the clear cell is index -1.
    int cell_of(int index) const { return index + offset(); }
    int index_of(int cell) const { return cell - offset(); }

    // An index out of range becomes -1. selectedChanged is emitted only on a real change, after
    // the new value is stored, but colorSelected follows each user pick of a colour, even of the
    // one already selected.
    void select(int index, bool by_user)
    {
        if ( index < -1 || index >= palette.count() )
            index = -1;
        if ( index != selected )
        {
            selected = index;
            swatch->update();
            Q_EMIT swatch->selectedChanged(index);
        }
        if ( by_user && index >= 0 )
            Q_EMIT swatch->colorSelected(palette.colorAt(index));
    }

    Swatch* swatch;
    ColorPalette palette;
    int selected = -1;
    QSize color_size{16, 16};
    int forced_columns = 0;
    bool read_only = false;
    bool show_clear = false;
    // Holds what indexAt returned for the press, so it is a palette index, -1 or no_cell, not a
    // cell number.
    int pressed = no_cell;
};

Swatch::Swatch(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    auto repaint = [this] {
        update();
        updateGeometry();
    };
    // With the contents replaced, the old index no longer points at the colour the user chose.
    connect(&d->palette, &ColorPalette::colorsChanged, this, [this, repaint] {
        d->select(-1, false);
        repaint();
    });
    // An entry added at or before the selected one pushes it along: with 2 selected, an insertion
    // at 1 makes it 3. No selection, -1, is below any index and stays.
    connect(&d->palette, &ColorPalette::colorAdded, this, [this, repaint](int index) {
        if ( d->selected >= index )
            d->select(d->selected + 1, false);
        repaint();
    });
    // Removing an earlier entry moves the selection back by one, so it stays on the same colour.
    connect(&d->palette, &ColorPalette::colorRemoved, this, [this, repaint](int index) {
        if ( d->selected == index )
            d->select(-1, false);
        else if ( d->selected > index )
            d->select(d->selected - 1, false);
        repaint();
    });
    connect(&d->palette, &ColorPalette::colorChanged, this, repaint);
    connect(&d->palette, &ColorPalette::columnsChanged, this, repaint);
}

Swatch::~Swatch() = default;

ColorPalette& Swatch::palette()
{
    return d->palette;
}
const ColorPalette& Swatch::palette() const
{
    return d->palette;
}
void Swatch::setPalette(const ColorPalette& palette)
{
    d->palette = palette;
}

int Swatch::selected() const
{
    return d->selected;
}
QColor Swatch::selectedColor() const
{
    return d->palette.colorAt(d->selected);
}
QSize Swatch::colorSize() const
{
    return d->color_size;
}
int Swatch::forcedColumns() const
{
    return d->forced_columns;
}
bool Swatch::readOnly() const
{
    return d->read_only;
}
bool Swatch::showClearColor() const
{
    return d->show_clear;
}

int Swatch::indexAt(const QPoint& pos) const
{
    // Integer division rounds towards zero, so without this test a point at x = -5 would count as
    // column 0.
    if ( pos.x() < 0 || pos.y() < 0 )
        return no_cell;
    int column = pos.x() / d->color_size.width();
    if ( column >= d->columns() )
        return no_cell;
    // Evaluated left to right: y = 40 with 16 pixel cells is row 2, and 2 * 3 columns + 1 gives
    // cell 7. The unused end of the last row falls past cell_count.
    int cell = pos.y() / d->color_size.height() * d->columns() + column;
    return cell < d->cell_count() ? d->index_of(cell) : no_cell;
}

QSize Swatch::sizeHint() const
{
    // Uses 8 columns when none are set rather than the current width, so the hint does not depend
    // on the size it helps to decide.
    int cols = d->forced_columns > 0      ? d->forced_columns
               : d->palette.columns() > 0 ? d->palette.columns()
                                          : 8;
    // Rounds up: 10 cells in 8 columns need (10 + 7) / 8 = 2 rows. An empty palette still asks for
    // one.
    int rows = qMax(1, (d->cell_count() + cols - 1) / cols);
    return {cols * d->color_size.width(), rows * d->color_size.height()};
}

void Swatch::setSelected(int index)
{
    d->select(index, false);
}
void Swatch::clearSelection()
{
    d->select(-1, false);
}

void Swatch::setColorSize(const QSize& size)
{
    // Refusing empty sizes keeps both dimensions above zero, which the divisions in indexAt rely
    // on.
    if ( size.isEmpty() || size == d->color_size )
        return;
    d->color_size = size;
    update();
    updateGeometry();
    Q_EMIT colorSizeChanged(size);
}

void Swatch::setForcedColumns(int columns)
{
    d->forced_columns = qMax(0, columns);
    update();
    updateGeometry();
}

void Swatch::setReadOnly(bool read_only)
{
    // The flag is tested in removeSelected, and so covers Delete and Backspace; selecting, and
    // editing through palette(), go on as before.
    d->read_only = read_only;
}

void Swatch::setShowClearColor(bool show)
{
    // The selection needs no adjustment, since it is a palette index and only the cell drawn for
    // it moves.
    d->show_clear = show;
    update();
    updateGeometry();
}

void Swatch::removeSelected()
{
    if ( d->read_only || d->selected < 0 )
        return;
    // Copied first because the colorRemoved handler resets d->selected. With three colours,
    // removing index 2 then selects min(2, 1) = 1, and removing the last colour left gives -1.
    int index = d->selected;
    d->palette.eraseColor(index);
    // Keep a cell selected where the removed one was, so repeated removal walks on.
    d->select(qMin(index, d->palette.count() - 1), false);
}

void Swatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for ( int cell = 0; cell < d->cell_count(); cell++ )
    {
        QRect rect = d->cell_rect(cell);
        int index = d->index_of(cell);
        if ( index == -1 )
        {
            painter.fillRect(rect, Qt::white);
            painter.setPen(QPen(Qt::red, 2));
            painter.drawLine(rect.bottomLeft(), rect.topRight());
        }
        else
        {
            utils::paint_over_checkerboard(painter, rect, d->palette.colorAt(index));
        }
    }
    // Since -1 also means no selection, the clear cell is framed only while the widget has focus.
    if ( d->selected >= 0 || (d->show_clear && d->selected == -1 && hasFocus()) )
    {
        // The inset leaves room for the 2 pixel pen, so the frame stays inside its own cell.
        QRect rect = d->cell_rect(d->cell_of(d->selected)).adjusted(1, 1, -2, -2);
        QColor under = d->selected >= 0 ? d->palette.colorAt(d->selected) : QColor(Qt::white);
        painter.setPen(QPen(utils::contrast_color(under), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
}

void Swatch::mousePressEvent(QMouseEvent* event)
{
    d->pressed = indexAt(event->position().toPoint());
    event->accept();
}

void Swatch::mouseReleaseEvent(QMouseEvent* event)
{
    int index = indexAt(event->position().toPoint());
    // A click counts only if press and release hit the same cell; two misses are equal too, hence
    // the second test.
    bool same = index == d->pressed && index != no_cell;
    d->pressed = no_cell;
    event->accept();
    if ( !same )
        return;
    // Other buttons move the selection as well, but only the left one counts as a user pick and
    // emits colorSelected.
    d->select(index, event->button() == Qt::LeftButton);
    if ( event->button() == Qt::LeftButton )
        Q_EMIT clicked(index, event->modifiers());
    else if ( event->button() == Qt::RightButton )
        Q_EMIT rightClicked(index, event->modifiers());
}

void Swatch::mouseDoubleClickEvent(QMouseEvent* event)
{
    int index = indexAt(event->position().toPoint());
    // Qt sends this event in place of the second press, so the cell is recorded here for the
    // release that follows to count as a click.
    d->pressed = index;
    if ( index != no_cell && event->button() == Qt::LeftButton )
        Q_EMIT doubleClicked(index, event->modifiers());
    event->accept();
}

void Swatch::keyPressEvent(QKeyEvent* event)
{
    int count = d->palette.count();
    int step = 0;
    switch ( event->key() )
    {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -d->columns();
            break;
        case Qt::Key_Down:
            step = d->columns();
            break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            removeSelected();
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // Needed before qBound, whose upper limit would otherwise be -1, below the lower one.
    if ( count == 0 )
        return;
    // Without a selection, forward keys start before the first colour and backward keys after the
    // last: Right gives 0, Left gives count - 1. Steps past an end are clamped, so with 10 colours
    // in 4 columns Down from 8 lands on 9.
    int current = d->selected < 0 ? (step > 0 ? -1 : count) : d->selected;
    d->select(qBound(0, current + step, count - 1), true);
}

} // namespace color_widgets
