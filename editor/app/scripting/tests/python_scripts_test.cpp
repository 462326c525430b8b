// Runs the Python test files inside the embedded interpreter, each in a fresh context.

#include <gtest/gtest.h>

#include "editor/app/scripting/python/python_engine.hpp"
#include "editor/app/scripting/script_execution_context.hpp"

using namespace kelvane::app::scripting;

namespace {

class PythonScript : public ::testing::TestWithParam<const char*> {};

TEST_P(PythonScript, Passes)
{
    python::PythonEngine engine;
    auto context = engine.create_context();
    QStringList output;
    QObject::connect(context.get(), &ScriptExecutionContext::stdout_line, [&](const QString& line) { output << line; });
    QObject::connect(context.get(), &ScriptExecutionContext::stderr_line, [&](const QString& line) { output << line; });
    try
    {
        bool ran = context->run_from_module(QDir(KV_TEST_DATA_DIR), "harness", "run", {QString(GetParam())});
        EXPECT_TRUE(ran);
    }
    catch ( const ScriptError& err )
    {
        ADD_FAILURE() << err.what() << "\nOutput:\n" << output.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, PythonScript,
    ::testing::Values("conversions_test", "properties_test", "methods_test", "lifetime_test"),
    [](const auto& info) { return std::string(info.param); }
);

} // namespace
