/*
 * Builds a strip of zoom, angle, fit and flip controls that shows percent and degrees but
 * exchanges factors and radians with its users. An edit in a spin box, or a reset button setting
 * one, goes out through forward_zoom_edit or forward_angle_edit. Values coming in through set_zoom
 * and set_angle are shown with the spin box's signals blocked, so they are not sent back out.
 */
#include "view_transform_widget.hpp"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace kelvane::gui {

namespace {

// Gives a null icon when the theme lacks the name; the tool button then shows the text set by
// retranslate.
QIcon theme_icon_if_present(const char* name)
{
    const QString icon = QString::fromLatin1(name);
    return QIcon::hasThemeIcon(icon) ? QIcon::fromTheme(icon) : QIcon();
}

// Appends to the layout, so the order of the calls in setup is the order on screen. The text is
// left to retranslate.
QToolButton* make_button(QWidget* parent, QHBoxLayout* layout, const char* object_name,
                         const QIcon& icon)
{
    auto button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(object_name));
    button->setIcon(icon);
    layout->addWidget(button);
    return button;
}

// The order of the setters matters: the bounds are rounded to the decimals, and setValue clamps to
// the range in force. With no decimals, a value such as 33.3 is held as 33.
QDoubleSpinBox* make_spin(QWidget* parent, QHBoxLayout* layout, const char* object_name, double min,
                          double max, double value)
{
    auto spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(object_name));
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spin->setDecimals(0);
    spin->setRange(min, max);
    spin->setValue(value);
    layout->addWidget(spin);
    return spin;
}

} // namespace

/// The strip's form: its widgets keep the object names the window's state refers to.
class ViewTransformWidget::Private
{
public:
    void setup(ViewTransformWidget* widget)
    {
        // A name given before setup is kept.
        if ( widget->objectName().isEmpty() )
            widget->setObjectName(QStringLiteral("ViewTransformWidget"));
        widget->resize(429, 32);
        auto layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);

        btn_view_fit =
            make_button(widget, layout, "btn_view_fit", theme_icon_if_present("zoom-fit-best"));
        label = new QLabel(widget);
        label->setObjectName(QStringLiteral("label"));
        layout->addWidget(label);
        spin_zoom = make_spin(widget, layout, "spin_zoom", 1, 10000, 100);
        // The step follows the size of the value, one power of ten below it: 10 at 250 percent,
        // 100 at 2500.
        spin_zoom->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
        btn_zoom_in = make_button(widget, layout, "btn_zoom_in", theme_icon_if_present("zoom-in"));
        btn_zoom_out =
            make_button(widget, layout, "btn_zoom_out", theme_icon_if_present("zoom-out"));
        btn_zoom_reset =
            make_button(widget, layout, "btn_zoom_reset", theme_icon_if_present("zoom-original"));
        label_2 = new QLabel(widget);
        label_2->setObjectName(QStringLiteral("label_2"));
        layout->addWidget(label_2);
        spin_angle = make_spin(widget, layout, "spin_angle", 0, 359, 0);
        spin_angle->setWrapping(false);
        btn_angle_reset = make_button(widget, layout, "btn_angle_reset",
                                      theme_icon_if_present("rotation-allowed"));
        btn_flip_view = make_button(widget, layout, "btn_flip_view",
                                    QIcon::fromTheme(QStringLiteral("object-flip-horizontal")));
        btn_flip_view->setCheckable(true);
        // Must come last, as it uses every widget made above.
        retranslate();
    }

    // Runs at setup and again on each language change, so it sets texts only and leaves values and
    // the flip state alone.
    void retranslate()
    {
        auto texts = [](QToolButton* button, const QString& text) {
            button->setText(text);
            button->setToolTip(text);
        };
        texts(btn_view_fit, ViewTransformWidget::tr("Fit View"));
        label->setText(ViewTransformWidget::tr("Zoom"));
        spin_zoom->setSuffix(ViewTransformWidget::tr("%"));
        texts(btn_zoom_in, ViewTransformWidget::tr("Zoom In"));
        texts(btn_zoom_out, ViewTransformWidget::tr("Zoom Out"));
        texts(btn_zoom_reset, ViewTransformWidget::tr("Reset Zoom"));
        label_2->setText(ViewTransformWidget::tr("Angle"));
        spin_angle->setSuffix(ViewTransformWidget::tr("°"));
        texts(btn_angle_reset, ViewTransformWidget::tr("Reset Rotation"));
        texts(btn_flip_view, ViewTransformWidget::tr("Flip View"));
    }

    // The widgets are children of the strip, which deletes them; these pointers do not own them
    // and are null until setup.
    QToolButton* btn_view_fit = nullptr;
    QLabel* label = nullptr;
    QDoubleSpinBox* spin_zoom = nullptr;
    QToolButton* btn_zoom_in = nullptr;
    QToolButton* btn_zoom_out = nullptr;
    QToolButton* btn_zoom_reset = nullptr;
    QLabel* label_2 = nullptr;
    QDoubleSpinBox* spin_angle = nullptr;
    QToolButton* btn_angle_reset = nullptr;
    QToolButton* btn_flip_view = nullptr;
};

ViewTransformWidget::ViewTransformWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    // Has to precede the connections, which use the pointers it fills.
    d->setup(this);
    connect(d->btn_zoom_in, &QToolButton::clicked, this, &ViewTransformWidget::zoom_in);
    connect(d->btn_zoom_out, &QToolButton::clicked, this, &ViewTransformWidget::zoom_out);
    connect(d->btn_view_fit, &QToolButton::clicked, this, &ViewTransformWidget::view_fit);
    connect(d->btn_flip_view, &QToolButton::clicked, this, &ViewTransformWidget::flip_view);
    // Signals are not blocked here, so the reset goes out as zoom_changed(1). If the box already
    // shows 100, valueChanged does not fire and nothing is sent.
    connect(d->btn_zoom_reset, &QToolButton::clicked, this,
            [this] { d->spin_zoom->setValue(100); });
    connect(d->btn_angle_reset, &QToolButton::clicked, this,
            [this] { d->spin_angle->setValue(0); });
    connect(d->spin_zoom, &QDoubleSpinBox::valueChanged, this,
            &ViewTransformWidget::forward_zoom_edit);
    connect(d->spin_angle, &QDoubleSpinBox::valueChanged, this,
            &ViewTransformWidget::forward_angle_edit);
}

// Defined where Private is complete, so that unique_ptr can delete it.
ViewTransformWidget::~ViewTransformWidget() = default;

void ViewTransformWidget::set_zoom(double factor)
{
    // Without the blocker the rounded value would be sent back: a factor of 0.333 is shown as 33
    // and would return as 0.33.
    QSignalBlocker block(d->spin_zoom);
    d->spin_zoom->setValue(factor * 100);
}

void ViewTransformWidget::set_angle(double radians)
{
    QSignalBlocker block(d->spin_angle);
    // Radians to degrees: a quarter turn, about 1.5708, shows as 90.
    d->spin_angle->setValue(radians * 57.29577951308232);
}

void ViewTransformWidget::set_flip(bool flipped)
{
    // Needs no blocker: setChecked does not emit clicked, the signal that flip_view is connected
    // to.
    d->btn_flip_view->setChecked(flipped);
}

void ViewTransformWidget::forward_zoom_edit(double percent)
{
    emit zoom_changed(percent / 100);
}

void ViewTransformWidget::forward_angle_edit(double degrees)
{
    // Degrees to radians, the reverse of set_angle: 180 goes out as about 3.1416.
    emit angle_changed(degrees * 0.017453292519943295);
}

void ViewTransformWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event when a translator is installed or removed; texts already set would
    // otherwise stay in the old language.
    if ( event->type() == QEvent::LanguageChange )
        d->retranslate();
}

} // namespace kelvane::gui
