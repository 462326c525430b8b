/*
 * Turns a bitmap node into vector shapes, with a live preview beside the source image. The widgets
 * decide which tracer runs and with what options; one shared trace step feeds both the preview and
 * the final insertion, so the two use the same settings and stacking order. Preset mode picks the
 * parameters from a list row, while advanced mode reads them from the option widgets and the
 * editable colour list. Construction fires many of the same signals as the user does, so previews
 * are held back by a flag until set-up is complete.
 */
#include "editor/gui/dialogs/trace_dialog.hpp"

#include <algorithm>

#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QStandardItemModel>

#include "compat/color_widgets/color_delegate.hpp"
#include "editor/app/application.hpp"
#include "editor/app/info/app_info.hpp"
#include "editor/app/no_close_on_enter.hpp"
#include "editor/app/settings/widget_setting.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/trace/trace_wrapper.hpp"
#include "editor/gui/dialogs/color_quantization_dialog.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_trace_dialog.h"

namespace kelvane::gui {

namespace {

using utils::trace::TraceWrapper;

QString data_file(const QString& name)
{
    if ( auto app = app::ApplicationCore::instance() )
        return app->data_file(name);
    // Without an application object the path is empty; callers test for that and go without the
    // icon or background.
    return {};
}

QListWidgetItem* color_item(const QColor& color)
{
    auto* item = new QListWidgetItem();
    // The colour itself is the display value, which is what the delegate paints and edits and what
    // the palette is read back from. The item has no owner until it is added to a list.
    item->setData(Qt::DisplayRole, color);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

} // namespace

class TraceDialog::Private : public TraceWrapper
{
public:
    explicit Private(model::Image* image) : TraceWrapper(image), image_size(size()) {}

    bool advanced() const { return ui.button_advanced->isChecked(); }

    std::vector<QRgb> list_palette() const
    {
        std::vector<QRgb> colors;
        for ( int row = 0; row < ui.list_colors->count(); row++ )
            colors.push_back(
                ui.list_colors->item(row)->data(Qt::DisplayRole).value<QColor>().rgb());
        return colors;
    }

    void set_palette(const std::vector<QRgb>& colors)
    {
        // Replaces the whole list but leaves the count box alone; callers that need both in step
        // update it themselves.
        ui.list_colors->clear();
        for ( QRgb color : colors )
            ui.list_colors->addItem(color_item(QColor::fromRgba(color)));
    }

    // Runs the tracer selected by the widgets and returns its results in drawing order, bottom
    // first. In preset mode it also has a side effect: the palette the preset used replaces the
    // colour list, so advanced mode can start from it.
    std::vector<TraceResult> trace()
    {
        std::vector<TraceResult> results;
        ui.progress_bar->show();
        ui.progress_bar->setValue(0);

        if ( advanced() )
        {
            options().set_min_area(ui.spin_min_area->value());
            // The box shows a percentage and the tracer takes a fraction, so 75 becomes 0.75. The
            // constructor converts the other way.
            options().set_smoothness(ui.spin_smoothness->value() / 100);
            switch ( ui.combo_mode->currentIndex() )
            {
                case 0:
                    trace_mono(ui.color_mono->color(), ui.check_inverted->isChecked(),
                               ui.spin_alpha_threshold->value(), results);
                    break;
                case 1:
                    trace_closest(list_palette(), results);
                    break;
                case 2:
                    trace_exact(list_palette(), ui.spin_tolerance->value(), results);
                    break;
                case 3:
                    trace_pixel(results);
                    break;
            }
        }
        else
        {
            std::vector<QRgb> palette;
            // The row number is used directly as the preset value, so the order of the list in the
            // form has to match the enum.
            trace_preset(Preset(ui.list_presets->currentRow()), ui.spin_posterize->value(), palette,
                         results);
            if ( !palette.empty() )
                set_palette(palette);
        }

        // Items added later cover earlier ones. Reversing puts the first result on top, both in
        // the preview and in the created group.
        std::reverse(results.begin(), results.end());
        ui.progress_bar->hide();
        return results;
    }

    double outline_width() const
    {
        if ( advanced() )
        {
            int mode = ui.combo_mode->currentIndex();
            // Only the two modes that trace from the colour list have an outline setting; mono and
            // pixel results get none. Presets use a fixed width of 1, apart from the pixel one.
            return mode == 1 || mode == 2 ? ui.spin_outline->value() : 0;
        }
        return ui.list_presets->currentRow() == Pixel ? 0 : 1;
    }

    void fit_view()
    {
        // fitInView() discards the previous scale, so the user's zoom has to be applied again
        // afterwards.
        ui.preview->fitInView(scene.sceneRect(), Qt::KeepAspectRatio);
        ui.preview->scale(zoom, zoom);
        update_background();
    }

    void update_background()
    {
        QBrush background = ui.preview->backgroundBrush();
        // The background brush is drawn in scene coordinates and would grow with the zoom. The
        // inverse transform cancels that: at a view scale of 2 the brush is scaled by 0.5 and its
        // pattern keeps its size on screen.
        background.setTransform(ui.preview->transform().inverted());
        ui.preview->setBackgroundBrush(background);
    }

    /// Fills the colour list with count colours of the image (nothing for 0).
    void detect_colors()
    {
        int count = ui.spin_color_count->value();
        if ( count > 0 )
            set_palette(color_options.quantize(image(), count));
        else
            ui.list_colors->clear();
    }

    void sync_color_count() { ui.spin_color_count->setValue(ui.list_colors->count()); }

    model::Group* created = nullptr;
    Ui::TraceDialog ui;
    QGraphicsScene scene;
    color_widgets::ColorDelegate delegate;
    // Factor applied on top of the fitted scale, where 1 means the image just fits. Zooming
    // divides by the old value, so it must match what the view currently uses.
    double zoom = 1;
    // The two areas are clipping rectangles that split the image between result and source. The
    // scene owns them and the bitmap item.
    QGraphicsRectItem* traced_area = nullptr;
    QGraphicsRectItem* source_area = nullptr;
    QGraphicsPixmapItem* image_item = nullptr;
    app::widgets::NoCloseOnEnter enter_filter;
    ColorQuantizationDialog color_options;
    app::settings::WidgetSettingGroup settings;
    QSize image_size;
    // Stays false while the constructor runs, which makes update_preview() return at once for
    // signals raised during set-up.
    bool initialised = false;
};

TraceDialog::TraceDialog(model::Image* image, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>(image))
{
    d->ui.setupUi(this);
    const int width = d->image_size.width();
    const int height = d->image_size.height();

    // Starts with the traced side covering the full image and the source side at zero width.
    // Children are clipped to these rectangles, so moving the split later only means changing the
    // two rectangles.
    d->traced_area = d->scene.addRect(QRectF(0, 0, width, height), Qt::NoPen, Qt::NoBrush);
    d->traced_area->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    d->source_area = d->scene.addRect(QRectF(width, 0, 0, height), Qt::NoPen, Qt::NoBrush);
    d->source_area->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    d->image_item = new QGraphicsPixmapItem(QPixmap::fromImage(d->image()), d->source_area);
    d->scene.setSceneRect(0, 0, width, height);

    connect(d.get(), &TraceWrapper::progress_max_changed, d->ui.progress_bar,
            &QProgressBar::setMaximum);
    connect(d.get(), &TraceWrapper::progress_changed, d->ui.progress_bar, &QProgressBar::setValue);
    d->ui.preview->setScene(&d->scene);

    connect(d->ui.button_update_preview, &QPushButton::clicked, this, &TraceDialog::update_preview);
    connect(d->ui.spin_preview_zoom, &QDoubleSpinBox::valueChanged, this,
            &TraceDialog::zoom_preview);
    connect(d->ui.button_help, &QPushButton::clicked, this, &TraceDialog::show_help);
    connect(d->ui.preview_slider, &QSlider::sliderMoved, this, &TraceDialog::preview_slide);
    connect(d->ui.button_defaults, &QPushButton::clicked, this, &TraceDialog::reset_settings);
    connect(d->ui.button_advanced, &QPushButton::toggled, this, &TraceDialog::toggle_advanced);
    connect(d->ui.list_presets, &QListWidget::currentRowChanged, this,
            &TraceDialog::update_preview);
    connect(d->ui.combo_mode, &QComboBox::currentIndexChanged, this, &TraceDialog::change_mode);
    connect(d->ui.button_detect_colors, &QPushButton::clicked, this,
            qOverload<>(&TraceDialog::auto_colors));
    connect(d->ui.button_quantize_options, &QToolButton::clicked, this,
            &TraceDialog::color_options);
    connect(d->ui.toolButton, &QToolButton::clicked, this, &TraceDialog::add_color);
    connect(d->ui.toolButton_2, &QToolButton::clicked, this, &TraceDialog::remove_color);
    connect(d->ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(d->ui.buttonBox, &QDialogButtonBox::accepted, this, &TraceDialog::apply);

    // Scales the smallest kept area with the image but never goes below the tracer's own default:
    // a width of 1024 suggests at least 32.
    d->ui.spin_min_area->setValue(std::max(width / 32, d->options().min_area()));
    d->ui.spin_smoothness->setValue(100 * d->options().smoothness());
    d->ui.progress_bar->hide();
    d->delegate.setSizeHintForColor(QSize(24, 24));
    d->ui.list_colors->setItemDelegate(&d->delegate);
    d->ui.combo_mode->setCurrentIndex(1);
    // Called by hand because the combo box emits no signal if index 1 was already current, and the
    // pages and enabled states must match in either case.
    change_mode(1);
    d->ui.button_defaults->hide();

    const QString group = QStringLiteral("internal");
    const QString prefix = QStringLiteral("trace_dialog_");
    // Each value is stored under the prefix plus the widget's object name, such as
    // trace_dialog_spin_tolerance. The tracing mode and the inverted check box are not registered,
    // so reset_settings() has to handle them itself.
    d->settings.add(d->ui.spin_tolerance, group, prefix);
    d->settings.add(d->ui.spin_outline, group, prefix);
    d->settings.add(d->ui.spin_smoothness, group, prefix);
    d->settings.add(d->ui.spin_alpha_threshold, group, prefix);
    d->settings.add(d->ui.spin_min_area, group, prefix);
    d->settings.add(d->ui.spin_posterize, group, prefix);
    d->settings.add(d->ui.button_advanced, group, prefix);
    d->settings.define();
    d->color_options.init_settings();

    const char* icons[] = {"images/trace/complex.jpg", "images/trace/flat.png",
                           "images/trace/pixel.png"};
    for ( int row = 0; row < 3; row++ )
    {
        QString file = data_file(icons[row]);
        if ( !file.isEmpty() )
            d->ui.list_presets->item(row)->setIcon(QIcon(file));
    }

    // Pixel tracing is offered up to and including 128 pixels a side. Both ways to reach it are
    // closed, the preset row and entry 3 of the mode box.
    if ( width > 128 || height > 128 )
    {
        auto* pixel_row = d->ui.list_presets->item(TraceWrapper::Pixel);
        pixel_row->setFlags(pixel_row->flags() & ~Qt::ItemIsEnabled);
        if ( auto* modes = qobject_cast<QStandardItemModel*>(d->ui.combo_mode->model()) )
            modes->item(3)->setEnabled(false);
    }

    if ( !d->advanced() )
    {
        d->ui.list_presets->setCurrentRow(d->preset_suggestion());
    }
    else if ( width > 1023 || height > 1023 )
    {
        d->ui.spin_color_count->setValue(4);
        d->detect_colors();
    }
    else
    {
        std::vector<QRgb> palette = d->eem_colors();
        d->set_palette(palette);
        d->ui.spin_color_count->setValue(int(palette.size()));
    }

    // Has to precede the call below, which would otherwise return without tracing.
    d->initialised = true;
    update_preview();

    QString background = data_file("images/widgets/background.png");
    if ( !background.isEmpty() )
        d->ui.preview->setBackgroundBrush(QBrush(QPixmap(background)));
    installEventFilter(&d->enter_filter);
    // Settings are written only on acceptance, so a cancelled dialog leaves the stored values as
    // they were.
    connect(this, &QDialog::accepted, this, [this] {
        d->settings.save();
        d->color_options.save_settings();
    });
}

TraceDialog::~TraceDialog()
{
    // The form's views refer to the scene and the delegate, which the private part owns.
    d->ui.preview->setScene(nullptr);
    d->ui.list_colors->setItemDelegate(nullptr);
}

// Null until apply() has run, so callers can tell a cancelled dialog from one that inserted a
// group.
model::Group* TraceDialog::created() const
{
    return d->created;
}

void TraceDialog::update_preview()
{
    if ( !d->initialised )
        return;

    // Deleting an item removes it from its parent's list, but childItems() returned a copy, so the
    // loop is not disturbed.
    for ( QGraphicsItem* child : d->traced_area->childItems() )
        delete child;

    const double outline = d->outline_width();
    for ( const auto& result : d->trace() )
    {
        if ( !result.bezier.empty() )
        {
            QPainterPath path;
            for ( const auto& bezier : result.bezier )
                bezier.add_to_painter_path(path);
            auto* item = new QGraphicsPathItem(path, d->traced_area);
            item->setBrush(result.color);
            // Zero needs its own branch, because a Qt pen of width 0 still draws a one-pixel line.
            // Setting no pen explicitly is needed too, as shape items otherwise get a solid black
            // one.
            if ( outline > 0 )
                item->setPen(QPen(result.color, outline));
            else
                item->setPen(Qt::NoPen);
        }
        for ( const QRectF& rect : result.rects )
        {
            auto* item = new QGraphicsRectItem(rect, d->traced_area);
            item->setPen(Qt::NoPen);
            item->setBrush(result.color);
        }
    }

    d->fit_view();
}

void TraceDialog::apply()
{
    // Traces again instead of reusing the preview, so options changed since the last refresh are
    // included. The group is stored before accept(), so it is already available to whatever reacts
    // to acceptance.
    auto results = d->trace();
    d->created = d->TraceWrapper::apply(results, d->outline_width());
    accept();
}

void TraceDialog::change_mode(int mode)
{
    // Modes 1 and 2 share the colour page, so four modes map to three pages: 0 to 0, 1 and 2 to 1,
    // and 3 to 2.
    d->ui.stacked_widget->setCurrentIndex(mode == 0 ? 0 : mode == 3 ? 2 : 1);
    d->ui.group_potrace->setEnabled(mode != 3);
    d->ui.label_tolerance->setEnabled(mode == 2);
    d->ui.spin_tolerance->setEnabled(mode == 2);
}

void TraceDialog::add_color()
{
    // The closest-colour tracer tells apart only so many palette entries.
    if ( d->ui.list_colors->count() >= TraceWrapper::max_closest_colors )
        return;
    d->ui.list_colors->addItem(color_item(Qt::black));
    d->sync_color_count();
}

void TraceDialog::remove_color()
{
    int count = d->ui.list_colors->count();
    if ( count == 0 )
        return;
    int row = d->ui.list_colors->currentRow();
    if ( row < 0 )
        row = count - 1;
    // takeItem() hands ownership to the caller, so the entry must be deleted here. Without a
    // selection the last row is taken.
    delete d->ui.list_colors->takeItem(row);
    d->sync_color_count();
}

void TraceDialog::auto_colors()
{
    d->detect_colors();
    update_preview();
}

void TraceDialog::zoom_preview(double percent)
{
    double factor = percent / 100;
    // The view already carries the old zoom, so only the ratio is applied: going from 200 to 150
    // percent scales by 1.5 / 2 = 0.75.
    d->ui.preview->scale(factor / d->zoom, factor / d->zoom);
    d->zoom = factor;
    d->update_background();
}

void TraceDialog::show_help()
{
    QUrl url = AppInfo::instance().url_docs();
    url.setPath(QStringLiteral("/manual/ui/dialogs/"));
    url.setFragment(QStringLiteral("trace-bitmap"));
    QDesktopServices::openUrl(url);
}

void TraceDialog::preview_slide(int percent)
{
    const int width = d->image_size.width();
    const int height = d->image_size.height();
    // Dividing by 100.0 keeps fractions: 33 percent of 150 pixels is 49.5. Only the rectangles
    // change, not the item positions, so result and source stay aligned on either side of the
    // split.
    double x = (percent * width) / 100.0;
    d->traced_area->setRect(QRectF(0, 0, x, height));
    d->source_area->setRect(QRectF(x, 0, width - x, height));
}

void TraceDialog::reset_settings()
{
    // The advanced button belongs to this group, so resetting it to unchecked also runs
    // toggle_advanced(), which returns to the presets and refreshes the preview.
    d->settings.reset();
    d->color_options.reset_settings();
    d->ui.check_inverted->setChecked(false);
    d->ui.combo_mode->setCurrentIndex(1);
}

void TraceDialog::color_options()
{
    // Closing the options does not detect colours again; the new choice takes effect at the next
    // detection.
    d->color_options.exec();
}

void TraceDialog::toggle_advanced(bool advanced)
{
    d->ui.stacked_preset_advanced->setCurrentIndex(advanced ? 1 : 0);
    d->ui.button_defaults->setVisible(advanced);

    if ( advanced )
    {
        // Entering advanced mode overwrites these two boxes with fixed values, then carries over
        // the colour count and the mode matching the current preset. Selecting the mode runs
        // change_mode() through its signal.
        d->ui.spin_min_area->setValue(16);
        d->ui.spin_smoothness->setValue(75);
        d->sync_color_count();
        int preset = d->ui.list_presets->currentRow();
        if ( preset == TraceWrapper::Complex || preset == TraceWrapper::Flat )
            d->ui.combo_mode->setCurrentIndex(1);
        else if ( preset == TraceWrapper::Pixel )
            d->ui.combo_mode->setCurrentIndex(3);
    }
    else
    {
        d->ui.list_presets->setCurrentRow(d->preset_suggestion());
        // Needed because the row emits no signal when the suggested preset is already current, and
        // the preview would keep the advanced result.
        update_preview();
    }
}

void TraceDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A new size only needs refitting, so the image is not traced again.
    d->fit_view();
}

void TraceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The view gets its real size when the dialog is shown, so the fit made during construction is
    // redone here along with the trace.
    update_preview();
}

void TraceDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

} // namespace kelvane::gui
