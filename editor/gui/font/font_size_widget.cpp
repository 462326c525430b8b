/*
 * Offers a size as a spin box and as a list of standard sizes, and reports it through
 * font_size_changed. A spin box value goes through size_edited, which moves the list to a matching
 * row; a list row goes through size_selected, which fills the spin box.
 */
#include "editor/gui/font/font_size_widget.hpp"

#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QListView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kelvane::gui::font {

class FontSizeWidget::Private
{
public:
    QVBoxLayout* layout = nullptr;
    QDoubleSpinBox* spin_size = nullptr;
    QListView* view_size = nullptr;
    QStandardItemModel model;
    // Entry n is the number shown in row n of the model; size_edited relies on this to turn a size
    // into a row.
    QList<int> sizes;
};

FontSizeWidget::FontSizeWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    if ( objectName().isEmpty() )
        setObjectName("kelvane__gui__font__FontSizeWidget");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->spin_size = new QDoubleSpinBox(this);
    d->spin_size->setObjectName("spin_size");
    d->spin_size->setDecimals(0);
    d->spin_size->setMinimum(1);
    d->spin_size->setMaximum(1000);
    d->layout->addWidget(d->spin_size);
    d->view_size = new QListView(this);
    d->view_size->setObjectName("view_size");
    d->layout->addWidget(d->view_size);

    d->sizes = QFontDatabase::standardSizes();
    for ( int size : d->sizes )
        d->model.appendRow(new QStandardItem(QString::number(size)));
    d->view_size->setModel(&d->model);
    // Has to follow setModel, which gives the view the selection model connected here.
    connect(d->view_size->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FontSizeWidget::size_selected);
    connect(d->spin_size, &QDoubleSpinBox::valueChanged, this, &FontSizeWidget::size_edited);
}

FontSizeWidget::~FontSizeWidget() = default;

// The direct call reports the size even if the spin box already held it. The box keeps whole
// numbers only: for 12.3 it shows 12 and may report 12 first, but the last signal carries 12.3.
void FontSizeWidget::set_font_size(double size)
{
    d->spin_size->setValue(size);
    size_edited(size);
}

void FontSizeWidget::size_edited(double size)
{
    QSignalBlocker blocker(d->view_size);
    // A size that is not in the list leaves the current row where it was.
    for ( int row = 0; row < d->sizes.size(); row++ )
        if ( d->sizes[row] == size )
            d->view_size->setCurrentIndex(d->model.index(row, 0));
    Q_EMIT font_size_changed(size);
}

void FontSizeWidget::size_selected(const QModelIndex& index)
{
    // Keeps setValue from running size_edited, so the signal below is the only one sent from here.
    QSignalBlocker blocker(d->spin_size);
    int size = index.data().toString().toInt();
    d->spin_size->setValue(size);
    Q_EMIT font_size_changed(size);
}

} // namespace kelvane::gui::font
