#pragma once

#include <QDialog>
#include <QVariant>

class QIODevice;

namespace kelvane::plugin {
class Plugin;
} // namespace kelvane::plugin

namespace kelvane::gui {

/// A dialog whose contents come from a plugin's Designer form; scripts read and change its
/// widgets' properties by object name.
class PluginUiDialog : public QDialog
{
    Q_OBJECT

public:
    PluginUiDialog(QIODevice& device, const plugin::Plugin& plugin, QWidget* parent = nullptr);

    /// Invalid when no descendant widget has that object name.
    Q_INVOKABLE QVariant get_value(const QString& widget, const QString& property);
    /// False when no descendant widget has that name or it refuses the property.
    Q_INVOKABLE bool set_value(const QString& widget, const QString& property,
                               const QVariant& value);
};

} // namespace kelvane::gui
