#include "editor/gui/widgets/style/color_selector.hpp"
#include "ui_color_selector.h"

#include <QEvent>
#include <QSpinBox>

#include "editor/app/settings/settings.hpp"
#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/styles/styler.hpp"

namespace kelvane::gui {

namespace {

using ComponentFunction = void (*)(QColor&, int);

void color_a(QColor& c, int v)
{
    c.setAlpha(v);
}
void color_hsv_h(QColor& c, int v)
{
    c.setHsv(v, c.hsvSaturation(), c.value(), c.alpha());
}
void color_hsv_s(QColor& c, int v)
{
    c.setHsv(c.hsvHue(), v, c.value(), c.alpha());
}
void color_hsv_v(QColor& c, int v)
{
    c.setHsv(c.hsvHue(), c.hsvSaturation(), v, c.alpha());
}
void color_hsl_h(QColor& c, int v)
{
    c.setHsl(v, c.hslSaturation(), c.lightness(), c.alpha());
}
void color_hsl_s(QColor& c, int v)
{
    c.setHsl(c.hslHue(), v, c.lightness(), c.alpha());
}
void color_hsl_l(QColor& c, int v)
{
    c.setHsl(c.hslHue(), c.hslSaturation(), v, c.alpha());
}
void color_r(QColor& c, int v)
{
    c.setRed(v);
}
void color_g(QColor& c, int v)
{
    c.setGreen(v);
}
void color_b(QColor& c, int v)
{
    c.setBlue(v);
}
void color_c(QColor& c, int v)
{
    c.setCmyk(v, c.magenta(), c.yellow(), c.black(), c.alpha());
}
void color_m(QColor& c, int v)
{
    c.setCmyk(c.cyan(), v, c.yellow(), c.black(), c.alpha());
}
void color_y(QColor& c, int v)
{
    c.setCmyk(c.cyan(), c.magenta(), v, c.black(), c.alpha());
}
void color_k(QColor& c, int v)
{
    c.setCmyk(c.cyan(), c.magenta(), c.yellow(), v, c.alpha());
}

struct Component
{
    const char* slider;
    ComponentFunction function;
};

const Component components[] = {
    {"slider_alpha", color_a},         {"slider_hsv_hue", color_hsv_h},
    {"slider_hsv_sat", color_hsv_s},   {"slider_hsv_value", color_hsv_v},
    {"slider_hsl_hue", color_hsl_h},   {"slider_hsl_sat", color_hsl_s},
    {"slider_hsl_light", color_hsl_l}, {"slider_rgb_r", color_r},
    {"slider_rgb_g", color_g},         {"slider_rgb_b", color_b},
    {"slider_cmyk_c", color_c},        {"slider_cmyk_m", color_m},
    {"slider_cmyk_y", color_y},        {"slider_cmyk_k", color_k},
};

// Index of the stop a colour edit reaches: negative indices read the first stop.
int clamp_stop(int gradient_stop, int count)
{
    return std::min(std::max(gradient_stop, 0), count - 1);
}

model::GradientColors* gradient_colors_of(model::BrushStyle* brush)
{
    auto gradient = qobject_cast<model::Gradient*>(brush);
    return gradient ? gradient->colors.get() : nullptr;
}

} // namespace

class ColorSelector::Private
{
public:
    bool updating = false;
    /// Text typed in the colour field and not yet committed.
    bool typed = false;
    Ui_ColorSelector ui;
    ColorSelector* parent = nullptr;

    void setup_ui(ColorSelector* owner);
    void update_color(const QColor& color, bool alpha, QObject* who);
    void update_color_component(int value, QObject* who);
    void update_color_slider(color_widgets::GradientSlider* slider, const QColor& color,
                             ComponentFunction function, int value, int min = 0, int max = 255);
    void update_color_hue_slider(color_widgets::HueSlider* slider, const QColor& color, int hue);
    QColor current_color() const { return ui.color_preview->color(); }
    QColor current_color_secondary() const { return ui.color_preview_secondary->color(); }
    void set_current_color(const QColor& color) { update_color(color, true, nullptr); }
    void set_current_color_secondary(const QColor& color)
    {
        ui.color_preview_secondary->setColor(color);
    }
    void color_swap();
};

void ColorSelector::Private::setup_ui(ColorSelector* owner)
{
    parent = owner;
    ui.setupUi(owner);
    ui.tab_6->setCurrentIndex(0);

    connect(ui.color_hsv, &color_widgets::ColorWheel::colorSelected, owner,
            &ColorSelector::color_update_noalpha);
    connect(ui.color_hsl, &color_widgets::ColorWheel::colorSelected, owner,
            &ColorSelector::color_update_noalpha);
    // Typing previews every colour the text reads as on the way ("#0", "#000", ...); only
    // Return or leaving the field commits, so the undo stack gets the colour meant.
    connect(ui.color_line_edit, &color_widgets::ColorLineEdit::colorEdited, owner,
            [this](const QColor& color) {
                typed = true;
                update_color(color, true, ui.color_line_edit);
            });
    connect(ui.color_line_edit, &color_widgets::ColorLineEdit::colorEditingFinished, owner, [this] {
        if ( !typed )
            return;
        typed = false;
        emit parent->current_color_committed(current_color());
    });
    connect(ui.palette_widget, &color_widgets::ColorPaletteWidget::currentColorChanged, owner,
            &ColorSelector::color_update_alpha);
    connect(ui.color_preview, &color_widgets::ColorSelector::colorSelected, owner,
            &ColorSelector::color_update_alpha);
    connect(ui.color_swap, &QToolButton::clicked, owner, &ColorSelector::color_swap);
    for ( const Component& component : components )
    {
        auto slider = owner->findChild<QSlider*>(QString::fromLatin1(component.slider));
        connect(slider, &QSlider::valueChanged, owner, &ColorSelector::color_update_component);
    }

    update_color(QColor::fromString(app::settings::get<QString>("tools", "color_main")), true,
                 nullptr);
    set_current_color_secondary(
        QColor::fromString(app::settings::get<QString>("tools", "color_secondary")));

    connect(ui.color_preview_secondary, &color_widgets::ColorSelector::colorSelected, owner,
            &ColorSelector::secondary_color_changed);
    for ( QSlider* slider : owner->findChildren<QSlider*>() )
        connect(slider, &QSlider::sliderReleased, owner, &ColorSelector::commit_current_color);
    for ( QSpinBox* box : owner->findChildren<QSpinBox*>() )
        connect(box, &QSpinBox::editingFinished, owner, &ColorSelector::commit_current_color);
    for ( auto wheel : owner->findChildren<color_widgets::ColorWheel*>() )
        connect(wheel, &color_widgets::ColorWheel::editingFinished, owner,
                &ColorSelector::commit_current_color);
    connect(ui.combo_box, &QComboBox::activated, owner, [this](int index) {
        if ( index + 1 == ui.combo_box->count() )
            emit parent->current_color_cleared();
        else
            emit parent->current_color_committed(current_color());
    });
    connect(ui.btn_clear, &QToolButton::clicked, owner, &ColorSelector::current_color_cleared);
}

void ColorSelector::Private::update_color_slider(color_widgets::GradientSlider* slider,
                                                 const QColor& color, ComponentFunction function,
                                                 int value, int min, int max)
{
    QList<QColor> colors;
    for ( int stop : {min, (min + max) / 2, max} )
    {
        QColor c = color;
        function(c, stop);
        colors.push_back(c);
    }
    slider->setColors(colors);
    slider->setValue(value);
}

void ColorSelector::Private::update_color_hue_slider(color_widgets::HueSlider* slider,
                                                     const QColor& color, int hue)
{
    slider->setColorSaturation(color.saturationF());
    slider->setColorValue(color.valueF());
    slider->setValue(hue);
}

void ColorSelector::Private::update_color(const QColor& color, bool alpha, QObject* who)
{
    if ( updating )
        return;

    QColor new_color = color;
    {
        // Cleared on every way out, so an exception never leaves the panel deaf.
        struct Guard
        {
            bool& flag;
            explicit Guard(bool& flag) : flag(flag) { flag = true; }
            ~Guard() { flag = false; }
        } guard(updating);

        QColor previous = current_color();
        if ( !alpha )
            new_color.setAlpha(previous.alpha());

        // A grey has no hue: the hue sliders stay where they were.
        int hue = new_color.hsvHue();
        if ( hue == -1 )
            hue = new_color.hslHue();
        if ( hue == -1 )
            hue = previous.hsvHue();
        if ( hue == -1 )
            hue = 0;

        ui.color_preview->setColor(new_color);
        ui.color_line_edit->setColor(new_color);

        update_color_slider(ui.slider_alpha, new_color, color_a, new_color.alpha());
        if ( ui.color_hsv != who )
            ui.color_hsv->setColor(new_color);
        update_color_hue_slider(ui.slider_hsv_hue, new_color, hue);
        update_color_slider(ui.slider_hsv_sat, new_color, color_hsv_s, new_color.hsvSaturation());
        update_color_slider(ui.slider_hsv_value, new_color, color_hsv_v, new_color.value());
        if ( ui.color_hsl != who )
            ui.color_hsl->setColor(new_color);
        update_color_hue_slider(ui.slider_hsl_hue, new_color, hue);
        update_color_slider(ui.slider_hsl_sat, new_color, color_hsl_s, new_color.hslSaturation());
        update_color_slider(ui.slider_hsl_light, new_color, color_hsl_l, new_color.lightness());
        update_color_slider(ui.slider_rgb_r, new_color, color_r, new_color.red());
        update_color_slider(ui.slider_rgb_g, new_color, color_g, new_color.green());
        update_color_slider(ui.slider_rgb_b, new_color, color_b, new_color.blue());
        update_color_slider(ui.slider_cmyk_c, new_color, color_c, new_color.cyan());
        update_color_slider(ui.slider_cmyk_m, new_color, color_m, new_color.magenta());
        update_color_slider(ui.slider_cmyk_y, new_color, color_y, new_color.yellow());
        update_color_slider(ui.slider_cmyk_k, new_color, color_k, new_color.black());

        if ( ui.palette_widget != who )
            ui.palette_widget->setCurrentColor(new_color);
        ui.palette_widget->setDefaultColor(new_color);
    }
    // The guard is down: receivers may set a colour again.
    emit parent->current_color_changed(new_color);
}

void ColorSelector::Private::update_color_component(int value, QObject* who)
{
    if ( updating || !who )
        return;

    const QString name = who->objectName();
    for ( const Component& component : components )
    {
        if ( name == QLatin1String(component.slider) )
        {
            QColor color = current_color();
            component.function(color, value);
            update_color(color, true, who);
            return;
        }
    }
}

void ColorSelector::Private::color_swap()
{
    QColor secondary = current_color_secondary();
    QColor primary = current_color();
    ui.color_preview_secondary->setColor(primary);
    ui.color_preview->setColor(secondary);
    update_color(secondary, true, nullptr);
    emit parent->secondary_color_changed(current_color_secondary());
}

ColorSelector::ColorSelector(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->setup_ui(this);
}

ColorSelector::~ColorSelector() = default;

QColor ColorSelector::current_color() const
{
    return d->current_color();
}

QColor ColorSelector::secondary_color() const
{
    return d->current_color_secondary();
}

void ColorSelector::hide_secondary()
{
    d->ui.color_preview_secondary->hide();
    d->ui.color_swap->hide();
}

void ColorSelector::set_palette_model(color_widgets::ColorPaletteModel* model)
{
    d->ui.palette_widget->setModel(model);
}

void ColorSelector::save_settings()
{
    app::settings::Settings::instance().set_value("tools", "color_main", current_color().name());
    app::settings::Settings::instance().set_value("tools", "color_secondary",
                                                  secondary_color().name());
}

void ColorSelector::set_current_color(const QColor& color)
{
    d->set_current_color(color);
}

void ColorSelector::set_secondary_color(const QColor& color)
{
    d->set_current_color_secondary(color);
}

void ColorSelector::color_update_noalpha(const QColor& color)
{
    d->update_color(color, false, sender());
}

void ColorSelector::color_update_alpha(const QColor& color)
{
    d->update_color(color, true, sender());
    emit current_color_committed(color);
}

void ColorSelector::color_update_component(int value)
{
    d->update_color_component(value, sender());
}

void ColorSelector::color_swap()
{
    d->color_swap();
}

void ColorSelector::commit_current_color()
{
    emit current_color_committed(current_color());
}

void ColorSelector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

void ColorSelector::from_styler(model::Styler* styler, int gradient_stop)
{
    if ( !styler )
        return;

    QColor color = styler->color.get();
    model::BrushStyle* brush = styler->use.get();
    if ( auto named = qobject_cast<model::NamedColor*>(brush) )
    {
        color = named->color.get();
    }
    else if ( auto colors = gradient_colors_of(brush) )
    {
        QGradientStops stops = colors->colors.get();
        if ( !stops.empty() )
            color = stops[clamp_stop(gradient_stop, stops.size())].second;
    }
    d->update_color(color, true, nullptr);
}

namespace {

// One command over the targets that are not locked, pushed on the document of the first of
// them; nothing when no target took a property.
template <class PushProperties>
void push_over_unlocked(const QString& undo_text, bool commit,
                        const std::vector<model::Styler*>& targets, PushProperties push_properties)
{
    auto command = std::make_unique<command::SetMultipleAnimated>(undo_text, commit);
    model::Document* document = nullptr;
    for ( model::Styler* styler : targets )
    {
        if ( !styler || styler->docnode_locked_recursive() )
            continue;
        if ( !document )
            document = styler->document();
        push_properties(*command, styler);
    }
    if ( document && !command->empty() )
        document->push_command(command.release());
}

} // namespace

void ColorSelector::apply_to_targets(const QString& undo_text,
                                     const std::vector<model::Styler*>& targets, int gradient_stop,
                                     bool commit)
{
    QColor color = current_color();
    push_over_unlocked(
        undo_text, commit, targets,
        [&](command::SetMultipleAnimated& command, model::Styler* styler) {
            // A styler hidden by clearing shows again.
            command.push_property_not_animated(&styler->visible, true);
            model::BrushStyle* brush = styler->use.get();
            if ( auto named = qobject_cast<model::NamedColor*>(brush) )
            {
                command.push_property(&named->color, color);
            }
            else if ( qobject_cast<model::Gradient*>(brush) )
            {
                if ( gradient_stop < 0 )
                {
                    command.push_property_not_animated(
                        &styler->use, QVariant::fromValue<model::BrushStyle*>(nullptr));
                }
                else if ( auto colors = gradient_colors_of(brush) )
                {
                    QGradientStops stops = colors->colors.get();
                    if ( !stops.empty() )
                    {
                        stops[clamp_stop(gradient_stop, stops.size())].second = color;
                        command.push_property(&colors->colors, QVariant::fromValue(stops));
                    }
                }
            }
            command.push_property(&styler->color, color);
        });
}

void ColorSelector::clear_targets(const QString& undo_text,
                                  const std::vector<model::Styler*>& targets)
{
    push_over_unlocked(undo_text, true, targets,
                       [](command::SetMultipleAnimated& command, model::Styler* styler) {
                           command.push_property_not_animated(&styler->visible, false);
                       });
}

} // namespace kelvane::gui
