/*
 * Checks the path from the engine registry to running Python code: finding the engine, making
 * contexts, evaluating text, exposing values and calling functions of modules. Contexts alive
 * together share one interpreter with its globals. When the last one is destroyed the interpreter
 * ends, and the next context starts a new one. Script errors reach the caller as ScriptError,
 * except in app_module(), which logs them. Tests that change the environment or watch the logger
 * undo this themselves, as both belong to the whole process.
 */
#include "script_test_support.hpp"

#include <QDate>

#include "editor/app/log/logger.hpp"
#include "editor/app/scripting/python/python_engine.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_execution_context.hpp"

using namespace kelvane::app;
using namespace kelvane::app::scripting;
using test::expect_script_error;
using test::new_context;

namespace {

// The lookup is by exact slug, so the label "Python" finds nothing. A context must name the very
// engine object that the registry holds.
TEST(ScriptEngineFactory, HoldsThePythonEngineOnly)
{
    const auto& engines = ScriptEngineFactory::instance().engines();
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0]->slug(), "python");
    EXPECT_EQ(engines[0]->label(), "Python");
    EXPECT_EQ(ScriptEngineFactory::instance().engine("python"), engines[0].get());
    EXPECT_EQ(ScriptEngineFactory::instance().engine("Python"), nullptr);
    auto context = new_context();
    EXPECT_EQ(context->engine(), engines[0].get());
}

TEST(PythonEngine, ExtendsTheModuleSearchPath)
{
    struct Case
    {
        const char* before;
        QStringList paths;
        const char* after;
    };
    // A null pointer stands for a variable that is not set. With no paths to add, an unset
    // variable must stay unset and not become empty; new paths go after the old ones.
    const Case cases[] = {
        {nullptr, {}, nullptr},
        {"/old", {}, "/old"},
        {nullptr, {"/a"}, "/a"},
        {"/old", {"/a", "/b"}, "/old:/a:/b"},
    };
    QByteArray saved = qgetenv("PYTHONPATH");
    // Asked separately because qgetenv() returns an empty value both for an empty variable and for
    // one that is not set.
    bool was_set = qEnvironmentVariableIsSet("PYTHONPATH");
    for ( const auto& c : cases )
    {
        if ( c.before )
            qputenv("PYTHONPATH", c.before);
        else
            qunsetenv("PYTHONPATH");
        python::PythonEngine::add_module_search_paths(c.paths);
        EXPECT_EQ(qEnvironmentVariableIsSet("PYTHONPATH"), c.after != nullptr);
        if ( c.after )
        {
            EXPECT_EQ(qgetenv("PYTHONPATH"), c.after);
        }
    }
    if ( was_set )
        qputenv("PYTHONPATH", saved);
    else
        qunsetenv("PYTHONPATH");
}

TEST(PythonContext, EvaluatesConsoleText)
{
    struct Case
    {
        const char* code;
        const char* result;
    };
    // The cases build on each other and must run in this order: f() reads the x set before it and
    // gives 5 * 2 = 10. Statements give empty text, while the expression None gives "None", so the
    // two can be told apart.
    const Case cases[] = {
        {"1+1", "2"},  {"'a'", "'a'"}, {"None", "None"},
        {"x = 5", ""}, {"x", "5"},     {"def f():\n    return x * 2\n", ""},
        {"f()", "10"},
    };
    auto context = new_context();
    auto other = new_context();
    for ( const auto& c : cases )
        EXPECT_EQ(context->eval_to_string(c.code), c.result) << c.code;
    // The other context never set x, but it sees the value because both use the same globals.
    EXPECT_EQ(other->eval_to_string("x"), "5");
}

TEST(PythonContext, ReportsErrorsWithTheirTypes)
{
    struct Case
    {
        const char* code;
        const char* prefix;
    };
    // Covers failures when the text is parsed, when it runs and when it imports. In each case the
    // message starts with the name of the Python exception.
    const Case cases[] = {
        {"1/0", "ZeroDivisionError"},
        {"undefined_name", "NameError"},
        {"def (", "SyntaxError"},
        {"raise KeyError('k')", "KeyError"},
        {"import no_such_module_here", "ModuleNotFoundError"},
    };
    auto context = new_context();
    for ( const auto& c : cases )
        expect_script_error(*context, c.code, c.prefix);
    // The context is still usable afterwards.
    EXPECT_EQ(context->eval_to_string("2*3"), "6");
}

// An invalid variant becomes None, and exposing a name again replaces its value. A value without a
// Python form throws and must leave no name behind.
TEST(PythonContext, ExposesValues)
{
    auto context = new_context();
    context->expose("number", 4);
    context->expose("nothing", QVariant());
    context->expose("day", QDate(2020, 5, 17));
    context->expose("number", QStringLiteral("replaced"));
    EXPECT_EQ(context->eval_to_string("number"), "'replaced'");
    EXPECT_EQ(context->eval_to_string("nothing"), "None");
    EXPECT_EQ(context->eval_to_string("day"), "datetime.date(2020, 5, 17)");
    EXPECT_THROW(context->expose("url", QUrl("https://example.org/")), ScriptError);
    EXPECT_EQ(context->eval_to_string("'url' in globals()"), "False");
}

TEST(PythonContext, LogsModulesThatCannotBeImported)
{
    QList<log::LogLine> lines;
    // Connected before the context exists, so anything logged while it is made would count as well
    // and break the check for a single line.
    auto connection = QObject::connect(&log::Logger::instance(), &log::Logger::logged,
                                       [&](const log::LogLine& line) { lines.push_back(line); });
    auto context = new_context();
    context->app_module("no_such_module_here");
    // The lambda refers to the local list, so the connection must end before the test does.
    QObject::disconnect(connection);

    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].severity, log::Error);
    EXPECT_EQ(lines[0].source, "Python");
    EXPECT_EQ(lines[0].source_detail, "no_such_module_here");
    EXPECT_TRUE(lines[0].message.startsWith("ModuleNotFoundError"))
        << lines[0].message.toStdString();
    EXPECT_EQ(context->eval_to_string("'no_such_module_here' in globals()"), "False");

    // A module that can be imported is bound under its own name, ready for use without an import
    // statement.
    context->app_module("json");
    EXPECT_EQ(context->eval_to_string("json.dumps([1])"), "'[1]'");
}

TEST(PythonContext, RunsFunctionsOfModules)
{
    QDir dir(KV_TEST_DATA_DIR);
    auto context = new_context();
    // False stands only for a function that the module lacks. Even then the folder has been added
    // to the search path, once for each call, which the check of the last two entries of sys.path
    // shows.
    EXPECT_FALSE(context->run_from_module(dir, "harness", "no_such_function", {}));
    EXPECT_FALSE(context->run_from_module(dir, "harness", "no_such_function", {}));
    context->expose("dir_path", dir.path());
    context->eval_to_string("import sys");
    EXPECT_EQ(context->eval_to_string("sys.path[-2:] == [dir_path, dir_path]"), "True");

    try
    {
        // Here the module and its function exist and the error arises while the function runs.
        // Further below the module itself is missing; both cases throw ScriptError.
        context->run_from_module(dir, "harness", "run", {QStringLiteral("no_such_test_module")});
        ADD_FAILURE() << "no exception";
    }
    catch ( const ScriptError& err )
    {
        EXPECT_TRUE(QString(err.what()).startsWith("ModuleNotFoundError")) << err.what();
    }
    EXPECT_THROW(context->run_from_module(dir, "no_such_module_here", "f", {}), ScriptError);
}

// The imaging library and the date conversions work again in every new interpreter.
TEST(PythonContext, RestartsTheInterpreterWithNothingLeft)
{
    // The context is the only one alive in its round, so the interpreter ends with it and the next
    // round must start without the old globals.
    for ( int round = 0; round < 3; round++ )
    {
        auto context = new_context();
        EXPECT_EQ(context->eval_to_string("'kept' in globals()"), "False") << round;
        context->eval_to_string("import sys, PIL.Image");
        // numpy cannot initialise twice in one process: after the first interpreter that loaded
        // it, importing it fails cleanly.
        context->eval_to_string(
            "try:\n    import numpy\nexcept ImportError as error:\n    numpy = str(error)\n");
        if ( round > 0 )
        {
            EXPECT_EQ(context->eval_to_string("numpy"),
                      "'numpy cannot be loaded again after the interpreter restarted'");
        }
        // An empty entry would make Python import modules from the current directory of the
        // process.
        EXPECT_EQ(context->eval_to_string("'' in sys.path"), "False");
        // The day differs in each round, 1, 2 and 3, so a value left over from an earlier
        // interpreter would be noticed.
        context->expose("kept", QDate(2021, 1, round + 1));
        EXPECT_EQ(context->eval_to_string("kept.day"), QString::number(round + 1));
        context->app_module("bridge_test");
        // The date goes from QDate to a Python date and back, which needs the date conversion in
        // both directions in this interpreter.
        EXPECT_EQ(context->eval_to_string("bridge_test.date_text(kept)"),
                  QString("'2021-01-0%1'").arg(round + 1));
        // The test classes must be registered anew in each interpreter; the default argument makes
        // the sum 1 + 10.
        EXPECT_EQ(context->eval_to_string("bridge_test.CallHost().add(1)"), "11");
        // When the import failed, numpy holds the error text and the first half is true. The
        // conversion of a numpy bool is checked only where the module was loaded.
        EXPECT_EQ(
            context->eval_to_string(
                "type(numpy) is str or bridge_test.variant_type(numpy.bool_(True)) == 'bool'"),
            "True");
        // Element 1 of the tuple is the width, here 3.
        EXPECT_EQ(
            context->eval_to_string("bridge_test.image_info(PIL.Image.new('RGB', (3, 1)))[1]"),
            "3");
    }
}

} // namespace
