#pragma once

#include <memory>

#include <QString>

namespace kelvane::app::scripting {

class ScriptExecutionContext;

/// A script language: it makes the contexts in which code of that language runs.
class ScriptEngine
{
public:
    virtual ~ScriptEngine() = default;

    /// Identifier by which plugin manifests name the engine.
    virtual QString slug() const = 0;
    /// Name shown to the user.
    virtual QString label() const = 0;
    virtual std::unique_ptr<ScriptExecutionContext> create_context() const = 0;
};

} // namespace kelvane::app::scripting
