#pragma once

#include <memory>
#include <vector>

#include "editor/app/scripting/script_engine.hpp"

namespace kelvane::app::scripting {

/// The registered script engines, in registration order. Engines register themselves from
/// static initialisers, so the registry is created on first use.
class ScriptEngineFactory
{
public:
    static ScriptEngineFactory& instance();

    void register_engine(std::unique_ptr<ScriptEngine> engine);
    const std::vector<std::unique_ptr<ScriptEngine>>& engines() const { return engines_; }
    /// The engine with this slug (exact comparison), or null.
    const ScriptEngine* engine(const QString& slug) const;

private:
    ScriptEngineFactory() = default;
    std::vector<std::unique_ptr<ScriptEngine>> engines_;
};

} // namespace kelvane::app::scripting
