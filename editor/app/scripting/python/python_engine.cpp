/*
 * Creates a new Python context on each call, passing it this engine and giving the caller
 * ownership.
 */
#include "editor/app/scripting/python/python_engine.hpp"

#include "editor/app/scripting/python/python_context.hpp"

namespace kelvane::app::scripting::python {

std::unique_ptr<ScriptExecutionContext> PythonEngine::create_context() const
{
    return std::make_unique<PythonContext>(this);
}

} // namespace kelvane::app::scripting::python
