#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kelvane::plugin {

class Plugin;
struct PluginScript;

/**
 * Runs plugin scripts for a host (the editor's script console, or the command-line mode)
 * and hands out the host's named values, such as "window" and "document". The registry
 * only borrows it.
 */
class Executor
{
public:
    /// True when the script function ran; false after a failure the executor reported.
    virtual bool execute(const Plugin& plugin, const PluginScript& script,
                         const QVariantList& args) = 0;
    virtual QVariant get_global(const QString& name) = 0;

protected:
    ~Executor() = default;
};

} // namespace kelvane::plugin
