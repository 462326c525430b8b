// Apart from the engine: the program's loadable script module holds the engine without
// registering it, since the program registers its own stand-in for it.
#include "editor/app/scripting/python/python_engine.hpp"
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

} // namespace kelvane::app::scripting::python
