/*
 * Keeps the program's one registry of script engines as a function-local static and finds an
 * engine by a linear scan, in which the first one registered with a slug wins.
 */
#include "editor/app/scripting/script_engine_factory.hpp"

namespace kelvane::app::scripting {

ScriptEngineFactory& ScriptEngineFactory::instance()
{
    static ScriptEngineFactory factory;
    return factory;
}

void ScriptEngineFactory::register_engine(std::unique_ptr<ScriptEngine> engine)
{
    engines_.push_back(std::move(engine));
}

const ScriptEngine* ScriptEngineFactory::engine(const QString& slug) const
{
    for ( const auto& engine : engines_ )
        if ( engine->slug() == slug )
            return engine.get();
    return nullptr;
}

} // namespace kelvane::app::scripting
