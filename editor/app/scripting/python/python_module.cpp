// The loadable script module's entry: built apart from the program so that the interpreter
// and the script modules are loaded only by a run that runs a script.
#include "editor/app/scripting/python_module.hpp"

#include "editor/app/scripting/python/python_context.hpp"
#include "editor/core/utils/program_module.hpp"

namespace {

using namespace kelvane::app::scripting;

ScriptExecutionContext* create_context(const ScriptEngine* engine)
{
    return new python::PythonContext(engine);
}

const PythonModule module = {
    python_module_abi,
    &create_context,
};

} // namespace

KV_PROGRAM_MODULE_ENTRY(kelvane::app::scripting::PythonModule, kelvane_python_module)
{
    return &module;
}
