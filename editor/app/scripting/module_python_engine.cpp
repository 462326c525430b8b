#include "editor/app/scripting/module_python_engine.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "editor/app/log/log.hpp"
#include "editor/app/scripting/python_module.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_execution_context.hpp"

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
    std::call_once(loaded_, [this] {
        QLibrary library(QDir(QCoreApplication::applicationDirPath())
                             .filePath(QLatin1String(python_module_path)));
        // Every symbol bound now, so that a module of another build fails here with a
        // reason. The interpreter's own extension modules take its symbols from the global
        // scope, so the module and the interpreter library join it.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::ExportExternalSymbolsHint);
        using Entry = const PythonModule* (*)();
        auto entry = reinterpret_cast<Entry>(library.resolve(python_module_entry));
        QString error;
        if ( !entry )
            error = library.errorString();
        else if ( const PythonModule* module = entry();
                  !module || module->abi != python_module_abi )
            error = library.fileName() + QStringLiteral(" belongs to another build of the program");
        else
            // The library stays loaded for the rest of the run: the interpreter lives in it.
            module_ = module;
        if ( !error.isEmpty() )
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
