/*
 * Reduces an image to a limited set of colours with the algorithm and parameters that the form's
 * controls hold at the time of the call. The owner builds the dialog, binds the controls with
 * init_settings, and then calls quantize whether or not the dialog has been shown. Saving and
 * resetting go through the same setting group, so they cover just the controls bound there.
 */
#include "editor/gui/dialogs/color_quantization_dialog.hpp"

#include <QEvent>

#include "editor/app/settings/widget_setting.hpp"
#include "editor/core/utils/quantize.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_color_quantization_dialog.h"

namespace kelvane::gui {

class ColorQuantizationDialog::Private
{
public:
    Ui::ColorQuantizationDialog ui;
    app::settings::WidgetSettingGroup settings;
};

ColorQuantizationDialog::ColorQuantizationDialog(QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
}

ColorQuantizationDialog::~ColorQuantizationDialog() = default;

void ColorQuantizationDialog::init_settings()
{
    const QString group = QStringLiteral("internal");
    const QString prefix = QStringLiteral("color_quantization_dialog_");
    d->settings.add(d->ui.combo_algo, group, prefix);
    d->settings.add(d->ui.spin_means_iterations, group, prefix);
    d->settings.add(d->ui.combo_means_match, group, prefix);
    d->settings.add(d->ui.spin_eem_min_frequency, group, prefix);
    d->settings.define();
}

std::vector<QRgb> ColorQuantizationDialog::quantize(const QImage& image, int count) const
{
    namespace quantize = utils::quantize;
    // The case numbers are positions in combo_algo, so its entries must keep this order in the
    // form; moving one would silently run another algorithm. The same holds for combo_means_match,
    // whose index is cast straight to KMeansMatch.
    switch ( d->ui.combo_algo->currentIndex() )
    {
        case 0:
            return quantize::k_means(
                image, count, d->ui.spin_means_iterations->value(),
                quantize::KMeansMatch(d->ui.combo_means_match->currentIndex()));
        case 1:
            return quantize::k_modes(image, count);
        case 2:
            return quantize::octree(image, count);
        case 3:
            return quantize::edge_exclusion_modes(image, count,
                                                  d->ui.spin_eem_min_frequency->value() / 100);
        // Reached with index -1 when nothing is selected; the caller then gets no colours.
        default:
            return {};
    }
}

void ColorQuantizationDialog::save_settings()
{
    d->settings.save();
}

void ColorQuantizationDialog::reset_settings()
{
    d->settings.reset();
}

void ColorQuantizationDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

} // namespace kelvane::gui
