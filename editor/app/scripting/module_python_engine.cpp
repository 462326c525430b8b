/*
 * Registers the Python engine during static initialisation and puts off loading the script module
 * until a context is first asked for. create_context() gets the module through module(), which
 * keeps the result of the load, and passes this engine along so that the new context refers to it.
 */
#include "editor/app/scripting/module_python_engine.hpp"

#include "editor/app/log/log.hpp"
#include "editor/app/scripting/python_module.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_execution_context.hpp"
#include "editor/core/utils/program_module.hpp"

namespace kelvane::app::scripting {

class ModulePythonEngine::Autoregister
{
public:
    Autoregister()
    {
        ScriptEngineFactory::instance().register_engine(std::make_unique<ModulePythonEngine>());
    }
};

ModulePythonEngine::Autoregister ModulePythonEngine::autoreg;

const PythonModule* ModulePythonEngine::module() const
{
    // A failed load is final too: later calls skip the block and return null without logging
    // again. Threads that arrive during the load wait for it to finish.
    std::call_once(loaded_, [this] {
        // The interpreter's own extension modules take its symbols from the global scope, so
        // the module and the interpreter library join it.
        QString error;
        module_ = kelvane::utils::load_program_module<PythonModule>(
            python_module_path, python_module_entry, python_module_abi, error,
            QLibrary::ExportExternalSymbolsHint);
        if ( !module_ )
            app::log::Log("Python").log(
                QStringLiteral("The script engine could not be loaded: ") + error, app::log::Error);
    });
    return module_;
}

std::unique_ptr<ScriptExecutionContext> ModulePythonEngine::create_context() const
{
    if ( const PythonModule* python = module() )
        return std::unique_ptr<ScriptExecutionContext>(python->create_context(this));
    return {};
}

} // namespace kelvane::app::scripting
