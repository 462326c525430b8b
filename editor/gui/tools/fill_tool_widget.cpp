/*
 * Builds the fill tool's option panel and works out from its radio buttons whether fill, stroke or
 * both are to be painted. The form object only holds raw pointers; the widgets belong to the panel
 * through Qt parentage. The choice is not stored apart from the buttons, so the queries and the
 * swap work on their checked states. Texts are set separately from construction, so that a
 * language change can renew them.
 */
#include "editor/gui/tools/fill_tool_widget.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace kelvane::gui;

/// The panel's form: three radio buttons over a spacer, all children of the panel.
class Ui_FillToolWidget
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QRadioButton* check_fill = nullptr;
    QRadioButton* check_stroke = nullptr;
    QRadioButton* check_both = nullptr;
    QSpacerItem* verticalSpacer = nullptr;

    void setupUi(QWidget* form)
    {
        if ( form->objectName().isEmpty() )
            form->setObjectName("FillToolWidget");
        form->resize(146, 90);
        // Must exist before the first radio() call, which adds its button to this layout.
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName("verticalLayout");
        check_fill = radio(form, "check_fill", "format-fill-color");
        // Radio buttons with the same parent exclude each other, so checking one here gives a
        // single valid choice from the start; fill() and stroke() rely on that.
        check_fill->setChecked(true);
        check_stroke = radio(form, "check_stroke", "format-stroke-color");
        check_both = radio(form, "check_both", "edit-paste-style");
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout->addItem(verticalSpacer);
        retranslateUi(form);
        QMetaObject::connectSlotsByName(form);
    }

    void retranslateUi(QWidget*)
    {
        check_fill->setText(tr("Fill"));
        check_stroke->setText(tr("Stroke"));
        check_both->setText(tr("Fill and Stroke"));
    }

private:
    static QString tr(const char* text)
    {
        return QCoreApplication::translate("kelvane::gui::FillToolWidget", text);
    }

    QRadioButton* radio(QWidget* form, const char* name, const QString& icon_name)
    {
        auto button = new QRadioButton(form);
        button->setObjectName(name);
        // Themes without the icon get an empty one rather than a missing-icon placeholder.
        button->setIcon(QIcon::hasThemeIcon(icon_name) ? QIcon::fromTheme(icon_name)
                                                       : QIcon(QStringLiteral(".")));
        verticalLayout->addWidget(button);
        return button;
    }
};

FillToolWidget::FillToolWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Ui_FillToolWidget>())
{
    d->setupUi(this);
}

FillToolWidget::~FillToolWidget() = default;

bool FillToolWidget::fill() const
{
    // Tests the opposite choice: with "Fill and Stroke" checked, neither this nor stroke() is
    // ruled out and both return true.
    return !d->check_stroke->isChecked();
}

bool FillToolWidget::stroke() const
{
    return !d->check_fill->isChecked();
}

void FillToolWidget::swap_fill_color()
{
    // The else matters: two separate tests would check "Fill" and then switch straight back to
    // "Stroke".
    if ( d->check_stroke->isChecked() )
        d->check_fill->setChecked(true);
    else if ( d->check_fill->isChecked() )
        d->check_stroke->setChecked(true);
}

void FillToolWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslateUi(this);
}
