// The dialog in which a plugin action asks for its settings.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>

#include "editor/app/settings/widget_builder.hpp"
#include "editor/core/plugin/action_service.hpp"
#include "editor/core/plugin/plugin.hpp"

namespace kelvane::plugin {

namespace {

/// Asks for the values of the declared settings; false when the user cancels.
bool ask_settings_in_dialog(const Plugin& plugin, const PluginScript& script, QVariantMap& values)
{
    QDialog dialog;
    dialog.setWindowTitle(plugin.data().name);
    auto* layout = new QFormLayout(&dialog);
    app::settings::add_setting_rows(layout, script.settings, values);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    return dialog.exec() != 0;
}

const bool registered = [] {
    ActionService::ask_settings = &ask_settings_in_dialog;
    return true;
}();

} // namespace

} // namespace kelvane::plugin
