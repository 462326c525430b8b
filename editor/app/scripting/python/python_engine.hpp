#pragma once

#include <QStringList>

#include "editor/app/scripting/script_engine.hpp"

namespace kelvane::app::scripting::python {

/// The embedded Python interpreter as a script engine.
class PythonEngine : public ScriptEngine
{
public:
    QString slug() const override { return QStringLiteral("python"); }
    QString label() const override { return QStringLiteral("Python"); }
    std::unique_ptr<ScriptExecutionContext> create_context() const override;

    /// Appends to PYTHONPATH, with the separator the interpreter splits it on. Only an
    /// interpreter started afterwards sees the change.
    static void add_module_search_paths(const QStringList& paths);

private:
    class Autoregister;
    static Autoregister autoreg;
};

} // namespace kelvane::app::scripting::python
