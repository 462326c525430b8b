#pragma once

#include <mutex>

#include "editor/app/scripting/script_engine.hpp"

namespace kelvane::app::scripting {

struct PythonModule;

/**
 * The Python engine as the program registers it: it stands in for the engine of the loadable
 * script module and loads the module, with the interpreter, when the first context is made.
 * A run that runs no script never loads them. Its contexts name this engine as theirs, so
 * plugins, which hold the engine they were found with, find their contexts.
 */
class ModulePythonEngine : public ScriptEngine
{
public:
    QString slug() const override { return QStringLiteral("python"); }
    QString label() const override { return QStringLiteral("Python"); }
    /// Null, with the reason logged once, when the module cannot be loaded.
    std::unique_ptr<ScriptExecutionContext> create_context() const override;

private:
    const PythonModule* module() const;

    mutable std::once_flag loaded_;
    mutable const PythonModule* module_ = nullptr;

    class Autoregister;
    static Autoregister autoreg;
};

} // namespace kelvane::app::scripting
