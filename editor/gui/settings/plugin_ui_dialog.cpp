/*
 * Wraps a form loaded at run time in a dialog and gives access to its widgets' properties by
 * object name. The constructor copies the form's icon, title and size, then takes in its contents:
 * a form that is itself a dialog hands over its layout, and any other widget becomes a child above
 * an Ok and Cancel row.
 */
#include "editor/gui/settings/plugin_ui_dialog.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QVBoxLayout>

#include "editor/app/log/log.hpp"
#include "editor/core/plugin/plugin.hpp"
#include "editor/gui/settings/colored_ui_loader.hpp"

namespace kelvane::gui {

PluginUiDialog::PluginUiDialog(QIODevice& device, const plugin::Plugin& plugin, QWidget* parent)
    : QDialog(parent)
{
    ColoredUiLoader loader;
    loader.setWorkingDirectory(plugin.data().dir);
    loader.setLanguageChangeEnabled(true);

    QWidget* form = loader.load(&device);
    if ( !form )
    {
        app::log::Log("Plugins", plugin.data().name)
            .log(QStringLiteral("Could not load UI: ") + loader.errorString(), app::log::Error);
        return;
    }

    // A widget without an icon of its own reports the application's, so equal keys mean that the
    // form set none.
    if ( form->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey() )
        setWindowIcon(plugin.icon());
    else
        setWindowIcon(form->windowIcon());

    setWindowTitle(form->windowTitle().isEmpty() ? plugin.data().name : form->windowTitle());
    resize(form->size());
    setSizePolicy(form->sizePolicy());

    if ( auto form_dialog = qobject_cast<QDialog*>(form) )
    {
        // Buttons in the form may be wired to the form's own accept and reject slots, so it stays
        // alive but hidden and its results are relayed. It has no parent, hence the explicit
        // deletion once this dialog is destroyed.
        form_dialog->hide();
        connect(this, &QObject::destroyed, form_dialog, &QObject::deleteLater);
        connect(form_dialog, &QDialog::accepted, this, &QDialog::accept);
        connect(form_dialog, &QDialog::rejected, this, &QDialog::reject);
        // Taking over the form's layout moves its widgets into this dialog.
        if ( QLayout* form_layout = form_dialog->layout() )
            setLayout(form_layout);
        return;
    }

    auto box_layout = new QVBoxLayout(this);
    form->setParent(this);
    box_layout->addWidget(form);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box_layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QVariant PluginUiDialog::get_value(const QString& widget, const QString& property)
{
    auto child = findChild<QWidget*>(widget);
    if ( !child )
        return {};
    return child->property(property.toUtf8().constData());
}

bool PluginUiDialog::set_value(const QString& widget, const QString& property,
                               const QVariant& value)
{
    auto child = findChild<QWidget*>(widget);
    if ( !child )
        return false;
    // An undeclared property name also gives false, although Qt then stores the value as a dynamic
    // property that get_value() can read back.
    return child->setProperty(property.toUtf8().constData(), value);
}

} // namespace kelvane::gui
