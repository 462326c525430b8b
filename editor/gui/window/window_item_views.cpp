// The item views of the layers, properties and assets docks and the timeline, wired to the
// selection hub, and the status bar's permanent widgets.
#include "editor/gui/window/kelvane_window_private.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>

#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/view_transform_widget.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/timeline/node_menu.hpp"
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "editor/gui/widgets/style/shape_style_preview_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"

namespace kelvane::gui {

namespace {

// The parent owns the line, but the caller still has to place it in a layout or the status bar.
QFrame* vertical_line(QWidget* parent)
{
    auto line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Shared by the layers and assets views. `pos` must be in the coordinates of `view`, because
// `mapToGlobal` is called on that widget. A null node, or no menu window, means no menu opens.
void KelvaneWindow::Private::open_node_menu(model::DocumentNode* node, QWidget* view,
                                            const QPoint& pos)
{
    NodeMenuWindow* window = node_menu_window();
    if ( !node || !window )
        return;
    // The menu lives on the stack: `exec` runs its own event loop and returns once the menu
    // closes, so the menu is gone when this method returns.
    NodeMenu menu(node, window, parent);
    menu.exec(view->mapToGlobal(pos));
}

// The views, the timeline widget and the models must exist before this runs. `parent` is the
// receiver or context of each connection, so Qt drops them when the window is destroyed.
void KelvaneWindow::Private::init_item_views()
{
    view_document_node->set_base_model(&document_node_model);
    QObject::connect(view_document_node, &LayerView::current_node_changed, parent,
                     &KelvaneWindow::document_treeview_current_changed);
    QObject::connect(view_document_node, &LayerView::selection_changed, parent,
                     &KelvaneWindow::document_treeview_selection_changed);

    // Without this policy Qt does not emit `customContextMenuRequested`.
    view_document_node->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view_document_node, &QWidget::customContextMenuRequested, parent,
                     [this](const QPoint& pos) {
                         // Item views report the click in viewport coordinates, which is what
                         // `indexAt` expects, so the viewport is passed on. With the view itself,
                         // the menu would be off by the header's height.
                         open_node_menu(view_document_node->node(view_document_node->indexAt(pos)),
                                        view_document_node->viewport(), pos);
                     });

    view_properties->setModel(&property_model);
    view_properties->setItemDelegateForColumn(1, &property_delegate);
    // The header has sections only once a model with columns is set, so the resize modes must come
    // after `setModel`.
    view_properties->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view_properties->header()->setSectionResizeMode(1, QHeaderView::Stretch);

    // The timeline gets the menu window once, here, while `open_node_menu` asks for it at each
    // click.
    timeline_widget->set_controller(node_menu_window());

    // The assets view shows the same `document_node_model` as the layers view, but through a
    // proxy, so its indexes differ from the source's.
    asset_model.setSourceModel(&document_node_model);
    view_assets->setModel(&asset_model);
    view_assets->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Column 0 takes the spare width and column 3 only what its contents need; 1 and 2 stay in the
    // model but are not shown.
    view_assets->header()->hideSection(1);
    view_assets->header()->hideSection(2);
    view_assets->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);

    view_assets->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        view_assets, &QWidget::customContextMenuRequested, parent, [this](const QPoint& pos) {
            // `indexAt` returns an index of the proxy, and `document_node_model` can only resolve
            // its own, so it is mapped back first.
            QModelIndex index = asset_model.mapToSource(view_assets->indexAt(pos));
            open_node_menu(document_node_model.node(index), view_assets->viewport(), pos);
        });

    QObject::connect(timeline_widget, &CompoundTimelineWidget::current_node_changed, parent,
                     [this](model::VisualNode* node) { timeline_current_node_changed(node); });
    QObject::connect(timeline_widget, &CompoundTimelineWidget::selection_changed, parent,
                     [this](const std::vector<model::VisualNode*>& selected,
                            const std::vector<model::VisualNode*>& deselected) {
                         selection_changed(selected, deselected);
                     });
}

// Permanent widgets appear in the order they are added, so moving a block here moves it on screen.
// The canvas, both style widgets and `action_flip_view` must already exist, since they are
// connected or read below.
void KelvaneWindow::Private::init_status_bar()
{
    int height = status_bar->height();

    widget_recording = new QWidget(status_bar);
    auto recording_layout = new QHBoxLayout(widget_recording);
    recording_layout->setContentsMargins(0, 0, 0, 0);
    auto recording_icon = new QLabel(widget_recording);
    recording_icon->setPixmap(
        QIcon::fromTheme(QStringLiteral("media-record")).pixmap(height, height));
    recording_layout->addWidget(recording_icon);
    label_recording = new QLabel(widget_recording);
    label_recording->setText(KelvaneWindow::tr("Recording Keyframes"));
    recording_layout->addWidget(label_recording);
    // This separator sits inside `widget_recording`, so it is shown and hidden together with the
    // icon and text.
    recording_layout->addWidget(vertical_line(widget_recording));
    status_bar->addPermanentWidget(widget_recording);
    widget_recording->hide();

    label_mouse_pos = new QLabel(status_bar);
    QFont font(QStringLiteral("monospace"));
    // If no font family has that name, the hint still asks for a fixed-pitch one, so the text's
    // width depends on its length and not on its digits.
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    label_mouse_pos->setFont(font);
    status_bar->addPermanentWidget(label_mouse_pos);
    // Sized up front for coordinates of up to five whole digits, so that moving the pointer
    // over any canvas of common size never changes the readout's width.
    label_mouse_pos->setText(mouse_position_text(QPointF(-99999.999, -99999.999)));
    // Fixes minimum and maximum size to the measuring text; `mouse_moved` later reads the minimum
    // width back as the current width.
    label_mouse_pos->setFixedSize(label_mouse_pos->sizeHint());
    // Replaces the measuring text with a real position. It is shorter, so the width stays as set.
    mouse_moved(QPointF(0, 0));
    QObject::connect(canvas, &Canvas::mouse_moved, parent,
                     [this](const QPointF& pos) { mouse_moved(pos); });

    status_bar->addPermanentWidget(vertical_line(status_bar));

    widget_current_style = new ShapeStylePreviewWidget(status_bar);
    widget_current_style->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    widget_current_style->setFixedSize(height, height);
    status_bar->addPermanentWidget(widget_current_style);
    // The lambdas capture this pointer rather than `this`, and the preview is their context, so
    // the connections end with it.
    ShapeStylePreviewWidget* preview = widget_current_style;
    QObject::connect(fill_style_widget, &ColorSelector::current_color_changed, preview,
                     [preview](const QColor& color) { preview->set_fill_color(color); });
    QObject::connect(stroke_style_widget, &StrokeStyleWidget::color_changed, preview,
                     [preview](const QColor& color) { preview->set_stroke_color(color); });
    // The signals only report later changes, so the starting colours are copied by hand.
    preview->set_fill_color(fill_style_widget->current_color());
    preview->set_stroke_color(stroke_style_widget->current_color());

    status_bar->addPermanentWidget(vertical_line(status_bar));

    view_trans_widget = new ViewTransformWidget(status_bar);
    status_bar->addPermanentWidget(view_trans_widget);
    // Zoom and angle are linked both ways, so the widget and the canvas follow each other. If the
    // setters on both sides emitted their signal even for an unchanged value, they would call each
    // other without end.
    QObject::connect(view_trans_widget, &ViewTransformWidget::zoom_changed, canvas,
                     &Canvas::set_zoom);
    QObject::connect(canvas, &Canvas::zoomed, view_trans_widget, &ViewTransformWidget::set_zoom);
    QObject::connect(view_trans_widget, &ViewTransformWidget::zoom_in, canvas, &Canvas::zoom_in);
    QObject::connect(view_trans_widget, &ViewTransformWidget::zoom_out, canvas, &Canvas::zoom_out);
    QObject::connect(view_trans_widget, &ViewTransformWidget::angle_changed, canvas,
                     &Canvas::set_rotation);
    QObject::connect(canvas, &Canvas::rotated, view_trans_widget, &ViewTransformWidget::set_angle);
    QObject::connect(view_trans_widget, &ViewTransformWidget::view_fit, parent,
                     &KelvaneWindow::view_fit);
    // Triggering the action runs whatever is connected to it, so the button and the action's other
    // uses share one path.
    QObject::connect(view_trans_widget, &ViewTransformWidget::flip_view, action_flip_view,
                     &QAction::trigger);
}

// Three decimals, padded on the left to at least 8 characters: 12.5 becomes "12.500" with two
// spaces before it. The 8 is a minimum, so -12345.678 takes its full 10.
QString KelvaneWindow::Private::mouse_position_text(const QPointF& pos)
{
    return KelvaneWindow::tr("X: %1 Y: %2")
        .arg(pos.x(), 8, 'f', 3, QLatin1Char(' '))
        .arg(pos.y(), 8, 'f', 3, QLatin1Char(' '));
}

void KelvaneWindow::Private::mouse_moved(const QPointF& pos)
{
    // The readout has a fixed size: a label that followed its text would have the status bar
    // and the whole window laid out again at each move, and a window at its smallest width
    // would grow and repaint the canvas in full. It only ever widens, for a longer text.
    label_mouse_pos->setText(mouse_position_text(pos));
    const int wanted = label_mouse_pos->sizeHint().width();
    // The minimum width is the current fixed width. -123456.789 has 11 characters against the 10
    // measured at the start, so the label widens once and later texts are compared with the new
    // width.
    if ( wanted > label_mouse_pos->minimumWidth() )
        label_mouse_pos->setFixedWidth(wanted);
}

} // namespace kelvane::gui
