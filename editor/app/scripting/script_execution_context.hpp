#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "editor/app/scripting/script_error.hpp"

namespace kelvane::app::scripting {

class ScriptEngine;

/// A live interpreter state in which code runs. The caller that obtained it from an engine
/// owns it.
class ScriptExecutionContext : public QObject
{
    Q_OBJECT

public:
    ScriptExecutionContext() = default;

    /// Binds `name` in the script namespace to the converted value. Throws ScriptError.
    virtual void expose(const QString& name, const QVariant& object) = 0;
    /// Runs console text: the repr() of an expression, or an empty string for statements.
    /// Throws ScriptError.
    virtual QString eval_to_string(const QString& code) = 0;
    /// Imports a module into the namespace under its own name; failures are logged.
    virtual void app_module(const QString& name) = 0;
    /// Calls module.function(*args) with `path` on the module search path; false when the
    /// module has no such function. Throws ScriptError.
    virtual bool run_from_module(const QDir& path, const QString& module, const QString& function,
                                 const QVariantList& args) = 0;
    virtual const ScriptEngine* engine() const = 0;

Q_SIGNALS:
    /// One completed line written to standard error.
    void stderr_line(const QString& line);
    /// One completed line written to standard output.
    void stdout_line(const QString& line);
};

} // namespace kelvane::app::scripting
