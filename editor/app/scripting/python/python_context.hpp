#pragma once

#include <memory>

#include "editor/app/scripting/script_execution_context.hpp"

namespace kelvane::app::scripting::python {

/**
 * A context of the embedded interpreter. The first context starts the interpreter and the
 * last one finalises it; contexts alive at the same time share one namespace, the
 * dictionary of `__main__`.
 */
class PythonContext : public ScriptExecutionContext
{
public:
    explicit PythonContext(const ScriptEngine* engine);
    ~PythonContext() override;

    void expose(const QString& name, const QVariant& object) override;
    QString eval_to_string(const QString& code) override;
    void app_module(const QString& name) override;
    bool run_from_module(const QDir& path, const QString& module, const QString& function,
                         const QVariantList& args) override;
    const ScriptEngine* engine() const override;

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace kelvane::app::scripting::python
