/*
 * Builds the picker's option panel by hand and answers which target is chosen. The form object
 * creates the child widgets and holds pointers to them, while the panel forwards its queries and
 * changes to those children. The chosen target and the shown colour are stored in the children
 * themselves, with no second copy to keep in step.
 */
#include "editor/gui/tools/color_picker_widget.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QRadioButton>
#include <QVBoxLayout>

#include "compat/color_widgets/color_preview.hpp"

using namespace kelvane::gui;

/// The panel's form: two radio buttons and the colour preview, all children of the panel.
class Ui_ColorPickerWidget
{
public:
    // These pointers own nothing: Qt deletes the children with the form, so no destructor is
    // needed here.
    QVBoxLayout* verticalLayout = nullptr;
    QRadioButton* check_fill = nullptr;
    QRadioButton* check_stroke = nullptr;
    color_widgets::ColorPreview* color_preview = nullptr;

    void setupUi(QWidget* form)
    {
        if ( form->objectName().isEmpty() )
            form->setObjectName("ColorPickerWidget");
        form->resize(148, 173);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName("verticalLayout");
        // radio() adds to verticalLayout, so the layout has to exist before this call.
        check_fill = radio(form, "check_fill", "format-fill-color");
        check_fill->setChecked(true);
        check_stroke = radio(form, "check_stroke", "format-stroke-color");
        color_preview = new color_widgets::ColorPreview(form);
        color_preview->setObjectName("color_preview");
        color_preview->setColor(QColor(0, 0, 0, 255));
        verticalLayout->addWidget(color_preview);
        // Comes after both buttons are made, because it sets their texts through the pointers.
        retranslateUi(form);
        // Connects slots named on_<object name>_<signal>, so the object names set above count for
        // such slots.
        QMetaObject::connectSlotsByName(form);
    }

    void retranslateUi(QWidget*)
    {
        check_fill->setText(tr("Fill"));
        check_stroke->setText(tr("Stroke"));
    }

private:
    static QString tr(const char* text)
    {
        // The context is given as text and has to match the one in the translation files, or the
        // untranslated text is shown.
        return QCoreApplication::translate("kelvane::gui::ColorPickerWidget", text);
    }

    QRadioButton* radio(QWidget* form, const char* name, const QString& icon_name)
    {
        auto button = new QRadioButton(form);
        button->setObjectName(name);
        button->setIcon(QIcon::fromTheme(icon_name));
        verticalLayout->addWidget(button);
        return button;
    }
};

ColorPickerWidget::ColorPickerWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Ui_ColorPickerWidget>())
{
    d->setupUi(this);
}

// Defined here, where Ui_ColorPickerWidget is complete, as unique_ptr needs for deleting it.
ColorPickerWidget::~ColorPickerWidget() = default;

bool ColorPickerWidget::set_fill() const
{
    return d->check_fill->isChecked();
}

bool ColorPickerWidget::set_stroke() const
{
    return d->check_stroke->isChecked();
}

void ColorPickerWidget::swap_fill_color()
{
    // Radio buttons with one parent exclude each other, and Qt ignores unchecking the checked one.
    // The swap therefore checks the other button.
    if ( d->check_fill->isChecked() )
        d->check_stroke->setChecked(true);
    else
        d->check_fill->setChecked(true);
}

void ColorPickerWidget::set_color(const QColor& color)
{
    d->color_preview->setColor(color);
}

QColor ColorPickerWidget::color() const
{
    return d->color_preview->color();
}

void ColorPickerWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslateUi(this);
}
