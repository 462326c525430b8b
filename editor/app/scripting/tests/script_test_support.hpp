#pragma once

#include <gtest/gtest.h>

#include "editor/app/scripting/python/python_engine.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_execution_context.hpp"

namespace kelvane::app::scripting::test {

inline std::unique_ptr<ScriptExecutionContext> new_context()
{
    return ScriptEngineFactory::instance().engine("python")->create_context();
}

/// Runs console text that must fail with a script error whose text starts with `prefix`.
inline void expect_script_error(ScriptExecutionContext& context, const QString& code,
                                const char* prefix)
{
    try
    {
        context.eval_to_string(code);
        ADD_FAILURE() << code.toStdString() << " did not raise";
    }
    catch ( const ScriptError& err )
    {
        EXPECT_TRUE(QString(err.what()).startsWith(prefix))
            << code.toStdString() << ": " << err.what();
    }
}

/// Runs the test_* functions of a Python test file of the data folder in a fresh context;
/// each failure fails the calling test with its traceback and the output of the script.
inline void run_python_test_file(const char* module)
{
    python::PythonEngine engine;
    auto context = engine.create_context();
    QStringList output;
    auto collect = [&](const QString& line) { output << line; };
    QObject::connect(context.get(), &ScriptExecutionContext::stdout_line, collect);
    QObject::connect(context.get(), &ScriptExecutionContext::stderr_line, collect);
    try
    {
        EXPECT_TRUE(
            context->run_from_module(QDir(KV_TEST_DATA_DIR), "harness", "run", {QString(module)}));
    }
    catch ( const ScriptError& err )
    {
        ADD_FAILURE() << err.what() << "\nOutput:\n" << output.join('\n').toStdString();
    }
}

} // namespace kelvane::app::scripting::test
