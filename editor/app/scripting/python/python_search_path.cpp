// Without Python: the program sets the interpreter's search path at start, long before it
// loads the script module, if it ever does.
#include <QDir>

#include "editor/app/scripting/python/python_engine.hpp"

namespace kelvane::app::scripting::python {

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
