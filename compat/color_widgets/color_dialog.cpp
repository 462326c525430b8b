/*
 * Builds the colour dialog and keeps its wheel, sliders, spin boxes, hex field and preview on one
 * colour. A user change in these controls ends in Private::set_color, which stores the colour,
 * writes it to the other controls with their signals blocked and then emits colorChanged. The hue
 * is held apart from the colour, because a grey has none to read back. Screen picking grabs the
 * mouse and feeds the same set_color until a click or Escape ends it. The component list has a
 * fixed order that the code relies on: hue first, alpha last.
 */
#include "compat/color_widgets/color_dialog.hpp"

#include "compat/color_widgets/color_line_edit.hpp"
#include "compat/color_widgets/color_preview.hpp"
#include "compat/color_widgets/color_utils.hpp"
#include "compat/color_widgets/color_wheel.hpp"
#include "compat/color_widgets/hue_slider.hpp"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace color_widgets {

namespace {

// One row of the dialog: a component slider with its spin box, and how the component is read
// from a colour and written into one.
struct Component
{
    QLabel* label = nullptr;
    GradientSlider* slider = nullptr;
    QSpinBox* spin = nullptr;
    // Both functions get the held hue beside the colour, since a grey cannot supply one. write
    // returns a new colour and leaves its argument alone.
    std::function<int(const QColor&, int hue)> read;
    std::function<QColor(const QColor&, int hue, int value)> write;
};

} // namespace

// The widgets are children of the dialog, which deletes them, so the raw pointers here own
// nothing.
class ColorDialog::Private
{
public:
    explicit Private(ColorDialog* dialog) : dialog(dialog) {}

    // Must run before the first set_color, which uses the wheel, line edit, preview and
    // components[0] without checking them.
    void build()
    {
        wheel = new ColorWheel(dialog);
        wheel->setObjectName(QStringLiteral("wheel"));
        wheel->setMinimumSize(160, 160);
        preview = new ColorPreview(dialog);
        preview->setObjectName(QStringLiteral("preview"));
        preview->setDisplayMode(ColorPreview::SplitColor);
        preview->setMinimumHeight(24);
        line_edit = new ColorLineEdit(dialog);
        line_edit->setObjectName(QStringLiteral("edit_hex"));
        line_edit->setShowAlpha(true);
        button_pick = new QPushButton(dialog);
        button_pick->setObjectName(QStringLiteral("button_pick"));
        button_pick->setIcon(QIcon::fromTheme(QStringLiteral("color-picker")));
        buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, dialog);
        buttons->setObjectName(QStringLiteral("buttons"));

        // Rebuilds a colour from HSV parts and keeps its alpha. The result goes back to RGB
        // because QColor's equality also compares the spec, and set_color uses it to detect a
        // change.
        auto hsv = [](const QColor& c, int hue, int s, int v) {
            return QColor::fromHsv(hue, s, v, c.alpha()).toRgb();
        };
        // Has to be added first, since add_component and set_color treat index 0 as the hue. The
        // reader returns the held hue instead of asking the colour, so the slider stays put on
        // greys. The range stops at 359 because 360 is the same hue as 0.
        add_component(
            "hue", new HueSlider(dialog), 359, [](const QColor&, int hue) { return hue; },
            [hsv](const QColor& c, int, int v) { return hsv(c, v, c.hsvSaturation(), c.value()); });
        add_component(
            "saturation", new GradientSlider(dialog), 255,
            [](const QColor& c, int) { return c.hsvSaturation(); },
            [hsv](const QColor& c, int hue, int v) { return hsv(c, hue, v, c.value()); });
        add_component(
            "value", new GradientSlider(dialog), 255,
            [](const QColor& c, int) { return c.value(); },
            [hsv](const QColor& c, int hue, int v) { return hsv(c, hue, c.hsvSaturation(), v); });
        // The RGB and alpha writers take the colour by value, so they change and return a copy.
        add_component(
            "red", new GradientSlider(dialog), 255, [](const QColor& c, int) { return c.red(); },
            [](QColor c, int, int v) {
                c.setRed(v);
                return c;
            });
        add_component(
            "green", new GradientSlider(dialog), 255,
            [](const QColor& c, int) { return c.green(); },
            [](QColor c, int, int v) {
                c.setGreen(v);
                return c;
            });
        add_component(
            "blue", new GradientSlider(dialog), 255, [](const QColor& c, int) { return c.blue(); },
            [](QColor c, int, int v) {
                c.setBlue(v);
                return c;
            });
        // Has to be added last: set_color and setAlphaEnabled find the alpha row with
        // components.back().
        add_component(
            "alpha", new GradientSlider(dialog), 255,
            [](const QColor& c, int) { return c.alpha(); },
            [](QColor c, int, int v) {
                c.setAlpha(v);
                return c;
            });

        auto grid = new QGridLayout;
        for ( int row = 0; row < int(components.size()); row++ )
        {
            grid->addWidget(components[row].label, row, 0);
            grid->addWidget(components[row].slider, row, 1);
            grid->addWidget(components[row].spin, row, 2);
        }
        auto hex_row = new QHBoxLayout;
        hex_row->addWidget(line_edit);
        hex_row->addWidget(button_pick);
        // The hex row goes below the component rows and spans the slider and spin box columns.
        grid->addLayout(hex_row, int(components.size()), 1, 1, 2);

        auto right = new QVBoxLayout;
        right->addWidget(preview);
        right->addLayout(grid);
        right->addStretch();
        auto top = new QHBoxLayout;
        top->addWidget(wheel, 1);
        top->addLayout(right);
        auto layout = new QVBoxLayout(dialog);
        layout->addLayout(top);
        layout->addWidget(buttons);

        QObject::connect(wheel, &ColorWheel::colorSelected, dialog, [this](QColor c) {
            // Keeps the current alpha, so a pick on the wheel changes the colour but not its
            // transparency.
            c.setAlpha(color.alpha());
            set_color(c, wheel);
        });
        QObject::connect(line_edit, &ColorLineEdit::colorEdited, dialog,
                         [this](const QColor& c) { set_color(c, line_edit); });
        QObject::connect(button_pick, &QPushButton::clicked, dialog, &ColorDialog::pickScreenColor);
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        // Reset has no signal of its own in the button box, so it is found by its role. It returns
        // to the comparison colour, which ColorDialog::setColor sets.
        QObject::connect(buttons, &QDialogButtonBox::clicked, dialog,
                         [this](QAbstractButton* button) {
                             if ( buttons->buttonRole(button) == QDialogButtonBox::ResetRole )
                                 set_color(preview->comparisonColor(), nullptr);
                         });
        QObject::connect(dialog, &QDialog::accepted, dialog,
                         [this] { Q_EMIT dialog->colorSelected(color); });
        retranslate();
    }

    void add_component(const char* name, GradientSlider* slider, int max,
                       std::function<int(const QColor&, int)> read,
                       std::function<QColor(const QColor&, int, int)> write)
    {
        Component component;
        component.label = new QLabel(dialog);
        component.slider = slider;
        component.spin = new QSpinBox(dialog);
        slider->setObjectName(QStringLiteral("slide_%1").arg(QLatin1String(name)));
        component.spin->setObjectName(QStringLiteral("spin_%1").arg(QLatin1String(name)));
        // The ranges are set before the signals are connected, so a value adjusted by setRange
        // cannot reach set_color while the dialog is half built.
        slider->setRange(0, max);
        component.spin->setRange(0, max);
        component.read = std::move(read);
        component.write = std::move(write);
        // The handler captures the row's index, not a reference, because the vector may move its
        // elements as more rows are added. The size before push_back is the index this row will
        // get.
        std::size_t index = components.size();
        auto changed = [this, index](int value) {
            const Component& c = components[index];
            // The hue is stored before the colour is written: on a grey the new colour has no hue,
            // and the user's choice would otherwise be lost.
            if ( index == 0 )
                hue = value;
            // The slider stands for the whole row as the source, even when the spin box was the
            // one changed.
            set_color(c.write(color, hue, value), c.slider);
        };
        QObject::connect(slider, &QAbstractSlider::valueChanged, dialog, changed);
        QObject::connect(component.spin, &QSpinBox::valueChanged, dialog, changed);
        components.push_back(std::move(component));
    }

    void retranslate()
    {
        // The order must match the add_component calls in build, as labels are matched to rows by
        // index.
        static const char* const labels[] = {
            QT_TRANSLATE_NOOP("color_widgets::ColorDialog", "Hue"),
            QT_TRANSLATE_NOOP("color_widgets::ColorDialog", "Saturation"),
            QT_TRANSLATE_NOOP("color_widgets::ColorDialog", "Value"),
            QT_TRANSLATE_NOOP("color_widgets::ColorDialog", "Red"),
            QT_TRANSLATE_NOOP("color_widgets::ColorDialog", "Green"),
            QT_TRANSLATE_NOOP("color_widgets::ColorDialog", "Blue"),
            QT_TRANSLATE_NOOP("color_widgets::ColorDialog", "Alpha"),
        };
        for ( std::size_t i = 0; i < components.size(); i++ )
            components[i].label->setText(ColorDialog::tr(labels[i]));
        button_pick->setText(ColorDialog::tr("Pick"));
        button_pick->setToolTip(ColorDialog::tr("Pick a color from the screen"));
        dialog->setWindowTitle(ColorDialog::tr("Select Color"));
    }

    // Shows a colour in every control but the one it came from, then tells the listeners.
    void set_color(const QColor& new_color, QObject* source)
    {
        // The flag stops a control's signal from starting a second update inside the first.
        // Invalid colours are dropped here, so callers may pass them.
        if ( updating || !new_color.isValid() )
            return;
        updating = true;
        QColor old = color;
        // With alpha disabled the colour is rebuilt from red, green and blue alone, which makes it
        // opaque.
        color = alpha_enabled ? new_color
                              : QColor(new_color.red(), new_color.green(), new_color.blue());
        // hsvHue() is -1 for a grey, so the last real hue is kept: after hue 200, dragging
        // saturation to 0 and up again returns to 200. When the hue row is the source, its handler
        // has already stored the exact value, and reading it back from rounded RGB could shift it.
        if ( source != components[0].slider && color.hsvHue() >= 0 )
            hue = color.hsvHue();

        if ( source != wheel )
        {
            // Blocking keeps the wheel from reporting this colour back as a new one.
            QSignalBlocker block(wheel);
            wheel->setColor(color);
        }
        if ( source != line_edit )
        {
            QSignalBlocker block(line_edit);
            line_edit->setColor(color);
        }
        preview->setColor(color);
        for ( auto& component : components )
        {
            // The source row is refreshed too, which brings its slider and spin box to the same
            // number.
            int value = component.read(color, hue);
            QSignalBlocker block_slider(component.slider);
            QSignalBlocker block_spin(component.spin);
            component.slider->setValue(value);
            component.spin->setValue(value);
            if ( auto hue_slider = qobject_cast<HueSlider*>(component.slider) )
            {
                hue_slider->setColorSaturation(color.hsvSaturationF());
                hue_slider->setColorValue(color.valueF());
            }
            else
            {
                // Only the alpha slider shows transparency; the others show the colour opaque.
                bool is_alpha = &component == &components.back();
                // Samples the component at its low, middle and high value with the others
                // unchanged. For red on (10, 20, 30) the stops are (0, 20, 30), (127, 20, 30) and
                // (255, 20, 30).
                QList<QColor> colors;
                for ( int value : {0, 127, 255} )
                {
                    QColor stop = component.write(color, hue, value);
                    if ( !is_alpha )
                        stop.setAlpha(255);
                    colors.push_back(stop);
                }
                component.slider->setColors(colors);
            }
        }
        // Cleared before the signal, so that a listener may call setColor from its handler and
        // have it take effect.
        updating = false;
        if ( color != old )
            Q_EMIT dialog->colorChanged(color);
    }

    // Ends picking in both outcomes: keep takes the colour at the given point, otherwise the
    // colour from before the pick returns and the point is unused.
    void finish_pick(const QPoint& global_pos, bool keep)
    {
        dialog->releaseMouse();
        dialog->setMouseTracking(false);
        picking = false;
        if ( keep )
            set_color(utils::get_screen_color(global_pos), nullptr);
        else
            set_color(color_before_pick, nullptr);
    }

    ColorDialog* dialog;
    ColorWheel* wheel = nullptr;
    ColorPreview* preview = nullptr;
    ColorLineEdit* line_edit = nullptr;
    QPushButton* button_pick = nullptr;
    QDialogButtonBox* buttons = nullptr;
    std::vector<Component> components;
    QColor color;
    // The last known hue, 0 to 359, kept through greys.
    int hue = 0;
    bool updating = false;
    bool alpha_enabled = true;
    bool picking = false;
    QColor color_before_pick;
};

ColorDialog::ColorDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(std::make_unique<Private>(this))
{
    d->build();
    setColor(Qt::white);
}

ColorDialog::~ColorDialog() = default;

QColor ColorDialog::color() const
{
    return d->color;
}
bool ColorDialog::alphaEnabled() const
{
    return d->alpha_enabled;
}

QSize ColorDialog::sizeHint() const
{
    return {480, 300};
}

void ColorDialog::setColor(const QColor& color)
{
    // Only this entry point moves the comparison colour; edits in the controls leave it, so the
    // preview can show old against new.
    d->preview->setComparisonColor(color);
    d->set_color(color, nullptr);
}

void ColorDialog::setAlphaEnabled(bool enabled)
{
    d->alpha_enabled = enabled;
    Component& alpha = d->components.back();
    alpha.label->setVisible(enabled);
    alpha.slider->setVisible(enabled);
    alpha.spin->setVisible(enabled);
    d->line_edit->setShowAlpha(enabled);
    d->preview->setDisplayMode(ColorPreview::SplitColor);
    // Runs the current colour through set_color again, so turning alpha off makes it opaque at
    // once and emits colorChanged if that altered it.
    d->set_color(d->color, nullptr);
}

void ColorDialog::pickScreenColor()
{
    // Saved first, because following the pointer overwrites the current colour.
    d->color_before_pick = d->color;
    d->picking = true;
    // Without tracking, move events arrive only while a button is held. The grab sends mouse
    // events to the dialog instead of the widget under the pointer.
    setMouseTracking(true);
    grabMouse(Qt::CrossCursor);
}

void ColorDialog::mouseMoveEvent(QMouseEvent* event)
{
    if ( !d->picking )
    {
        QDialog::mouseMoveEvent(event);
        return;
    }
    // Follow the pointer so the preview shows what a click would take.
    QColor under = utils::get_screen_color(event->globalPosition().toPoint());
    if ( under.isValid() )
        d->set_color(under, nullptr);
}

void ColorDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if ( !d->picking )
    {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    // The left button takes the colour; releasing another button cancels the pick.
    d->finish_pick(event->globalPosition().toPoint(), event->button() == Qt::LeftButton);
}

void ColorDialog::keyPressEvent(QKeyEvent* event)
{
    // Handled before QDialog sees the key, since its own answer to Escape is to reject the whole
    // dialog.
    if ( d->picking && event->key() == Qt::Key_Escape )
    {
        d->finish_pick({}, false);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ColorDialog::changeEvent(QEvent* event)
{
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate();
    QDialog::changeEvent(event);
}

} // namespace color_widgets
