#include "editor/app/scripting/python/python_engine.hpp"

#include <QDir>

#include "editor/app/scripting/python/python_context.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"

namespace kelvane::app::scripting::python {

class PythonEngine::Autoregister
{
public:
    Autoregister()
    {
        ScriptEngineFactory::instance().register_engine(std::make_unique<PythonEngine>());
    }
};

PythonEngine::Autoregister PythonEngine::autoreg;

std::unique_ptr<ScriptExecutionContext> PythonEngine::create_context() const
{
    return std::make_unique<PythonContext>(this);
}

void PythonEngine::add_module_search_paths(const QStringList& paths)
{
    if ( paths.isEmpty() )
        return;
    QString separator = QDir::listSeparator();
    QString value = qEnvironmentVariable("PYTHONPATH");
    if ( !value.isEmpty() )
        value += separator;
    value += paths.join(separator);
    qputenv("PYTHONPATH", value.toUtf8());
}

} // namespace kelvane::app::scripting::python
