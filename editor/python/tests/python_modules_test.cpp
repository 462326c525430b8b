// The embedded module `kelvane`, exercised by Python test files run inside the interpreter.

#include <gtest/gtest.h>

#include "editor/app/scripting/python/python_engine.hpp"
#include "editor/app/scripting/script_error.hpp"
#include "editor/app/scripting/script_execution_context.hpp"
#include "editor/app/log/logger.hpp"
#include "editor/app/scripting/python/casters.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

#include <QFile>

namespace py = pybind11;

// What the test files need that scripts cannot do themselves: a composition made without
// an undo step, and a look at the undo stack.
PYBIND11_EMBEDDED_MODULE(kelvane_test_support, m)
{
    using kelvane::model::Document;
    m.def(
        "add_composition",
        [](Document* document) { return document->assets()->add_comp_no_undo(); },
        py::return_value_policy::reference);
    m.def("undo_count", [](Document* document) { return document->undo_stack().count(); });
    m.def("undo_index", [](Document* document) { return document->undo_stack().index(); });
    m.def("undo_text",
          [](Document* document, int index) { return document->undo_stack().text(index); });
    m.def(
        "native_document", []() { return new Document; }, py::return_value_policy::reference);
    m.def("delete_document", [](Document* document) { delete document; });
    m.def(
        "file", [](const QString& path) { return new QFile(path); },
        py::return_value_policy::take_ownership);
    m.def("undo", [](Document* document) { document->undo_stack().undo(); });
    m.def("redo", [](Document* document) { document->undo_stack().redo(); });
}

namespace {

using kelvane::app::scripting::ScriptError;

// Runs every test_* function of a test file of the data folder in a fresh context; each
// failure fails the test with its traceback and the output of the script.
void run_python_test_file(const char* module)
{
    kelvane::app::scripting::python::PythonEngine engine;
    auto context = engine.create_context();
    QStringList output;
    auto collect = [&](const QString& line) { output << line; };
    QObject::connect(context.get(), &kelvane::app::scripting::ScriptExecutionContext::stdout_line,
                     collect);
    QObject::connect(context.get(), &kelvane::app::scripting::ScriptExecutionContext::stderr_line,
                     collect);
    try
    {
        // The script engine's harness runs the test files of this folder.
        context->expose("test_data_dir", QString(KV_TEST_DATA_DIR));
        context->eval_to_string("import sys; sys.path.append(test_data_dir)");
        EXPECT_TRUE(context->run_from_module(QDir(KV_SCRIPTING_TEST_DATA_DIR), "harness", "run",
                                             {QString(module)}));
    }
    catch ( const ScriptError& err )
    {
        ADD_FAILURE() << err.what() << "\nOutput:\n" << output.join('\n').toStdString();
    }
}

class PythonModules : public ::testing::TestWithParam<const char*>
{};

TEST(PythonLog, EveryModelMemberBinds)
{
    // A member left unbound logs an error on every start of the program. Defined first so
    // that, with the whole suite in one process, this test builds the module.
    QStringList errors;
    auto connection =
        QObject::connect(&kelvane::app::log::Logger::instance(), &kelvane::app::log::Logger::logged,
                         [&](const kelvane::app::log::LogLine& line) {
                             if ( line.severity == kelvane::app::log::Error )
                                 errors.push_back(line.message);
                         });
    run_python_test_file("motion_path_test");
    QObject::disconnect(connection);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST(PythonLog, LinesCarryTheSourcePython)
{
    // Building the module logs the members that cannot be bound; only the script's own
    // lines are looked at.
    const QStringList messages = {"info line", "warning line", "error line"};
    QList<kelvane::app::log::LogLine> lines;
    auto connection =
        QObject::connect(&kelvane::app::log::Logger::instance(), &kelvane::app::log::Logger::logged,
                         [&](const kelvane::app::log::LogLine& line) {
                             if ( messages.contains(line.message) )
                                 lines.push_back(line);
                         });
    run_python_test_file("log_test");
    QObject::disconnect(connection);
    ASSERT_EQ(lines.size(), 3);
    for ( int i = 0; i < 3; i++ )
    {
        EXPECT_EQ(lines[i].source, "Python");
        EXPECT_EQ(lines[i].message, messages[i]);
        EXPECT_EQ(int(lines[i].severity), i);
    }
}

TEST_P(PythonModules, TestFilePasses)
{
    run_python_test_file(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kelvane, PythonModules,
                         ::testing::Values("utils_test", "bezier_test", "model_test", "io_test",
                                           "trace_test", "device_test", "motion_path_test"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
