/*
 * Checks how text that scripts write to the standard streams arrives as line signals of a context.
 * Each test makes one or more contexts, connects a Lines collector to them, runs script text and
 * compares the collected lines. Live contexts share one interpreter and therefore its streams, so
 * the order in which contexts are made and destroyed decides who receives the output.
 */
#include "script_test_support.hpp"

#include "editor/app/log/logger.hpp"

#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_execution_context.hpp"

using namespace kelvane::app::scripting;
using test::expect_script_error;
using test::new_context;

namespace {

/// Collects the lines that a context emits.
struct Lines
{
    // The lambdas hold the address of this object and stay connected until the context dies. It
    // must therefore not be moved, and the context must emit nothing after it is gone.
    explicit Lines(ScriptExecutionContext* context)
    {
        QObject::connect(context, &ScriptExecutionContext::stdout_line,
                         [this](const QString& l) { out << l; });
        QObject::connect(context, &ScriptExecutionContext::stderr_line,
                         [this](const QString& l) { err << l; });
    }
    QStringList out;
    QStringList err;
};

TEST(OutputCapture, SplitsWritesIntoLines)
{
    struct Case
    {
        const char* code;
        QStringList out;
        QStringList err;
    };
    // A line is emitted at its newline, and the rest waits: "a\nb\nc" gives a and b, and c only
    // comes with a flush. A flush passes on the buffer even when it is empty, so print('w',
    // flush=True) gives "w" and then an empty line. Bytes are read as UTF-8, and a carriage return
    // is kept.
    const Case cases[] = {
        {"print('word')", {"word"}, {}},
        {"print('two', 'words')", {"two words"}, {}},
        {"sys.stdout.write('a\\nb\\nc')", {"a", "b"}, {}},
        {"sys.stdout.write('a\\nb\\nc'); sys.stdout.flush()", {"a", "b", "c"}, {}},
        {"sys.stdout.write('\\n')", {""}, {}},
        {"sys.stdout.write('x\\n\\ny\\n')", {"x", "", "y"}, {}},
        {"print('w', flush=True)", {"w", ""}, {}},
        {"sys.stdout.flush()", {""}, {}},
        {"sys.stdout.write('part'); sys.stdout.write(' more\\n')", {"part more"}, {}},
        {"sys.stdout.write('cr\\r\\n')", {"cr\r"}, {}},
        {"sys.stdout.write(b'caf\\xc3\\xa9\\n')", {"café"}, {}},
        {"sys.stdout.write(bytearray(b'ba\\n'))", {"ba"}, {}},
        {"sys.stdout.write('')", {}, {}},
        {"sys.stderr.write('e\\n'); print('o', file=sys.stderr)", {}, {"e", "o"}},
    };
    for ( const auto& c : cases )
    {
        // Each case has its own context, so that an unfinished rest, such as the c of the third
        // case, cannot run into the next one.
        auto context = new_context();
        Lines lines(context.get());
        context->eval_to_string("import sys");
        context->eval_to_string(c.code);
        EXPECT_EQ(lines.out, c.out) << c.code;
        EXPECT_EQ(lines.err, c.err) << c.code;
    }
}

TEST(OutputCapture, StreamsBehaveLikeNonTerminalsWithEmptyInput)
{
    struct Case
    {
        const char* code;
        const char* result;
    };
    // Standard input is empty, so read() returns at once and cannot block the program. write()
    // returns None, not the number of characters as Python's own streams do.
    const Case cases[] = {
        {"sys.stdout.isatty()", "False"},
        {"sys.stderr.isatty()", "False"},
        {"sys.stdin.read()", "''"},
        {"sys.stdout.write('') is None", "True"},
    };
    auto context = new_context();
    context->eval_to_string("import sys");
    for ( const auto& c : cases )
        EXPECT_EQ(context->eval_to_string(c.code), c.result) << c.code;

    struct Failure
    {
        const char* code;
        const char* prefix;
    };
    const Failure failures[] = {
        {"input()", "EOFError"},
        {"sys.stdout.write(5)", "TypeError"},
        {"sys.stdout.write()", "TypeError"},
        {"sys.stdout.flush(1)", "TypeError"},
    };
    // Connected only now, so the lines hold nothing but what the failing calls below produce.
    Lines lines(context.get());
    for ( const auto& f : failures )
        expect_script_error(*context, f.code, f.prefix);
    // input() flushes standard output, which passes on the empty buffer; nothing else
    // reaches the lines.
    EXPECT_EQ(lines.out, QStringList{""});
}

// The keeper holds the interpreter alive throughout. If the unfinished text outlived its context,
// it would appear in front of "done".
TEST(OutputCapture, PartialLinesAreDroppedWithTheirContext)
{
    auto keeper = new_context();
    Lines kept(keeper.get());
    {
        auto context = new_context();
        Lines lines(context.get());
        context->eval_to_string("import sys; sys.stdout.write('unfinished')");
        EXPECT_TRUE(lines.out.isEmpty());
    }
    keeper->eval_to_string("print('done')");
    EXPECT_EQ(kept.out, QStringList{"done"});
}

// Which context runs the code does not matter: text printed through the first goes to the second
// while that one lives, and to the first again afterwards.
TEST(OutputCapture, TheNewestLiveContextReceivesOutput)
{
    auto first = new_context();
    Lines first_lines(first.get());
    auto second = new_context();
    Lines second_lines(second.get());

    first->eval_to_string("print('to second')");
    // Callables a script keeps must not reach their context once it is gone.
    first->eval_to_string("import sys; kept_write = sys.stdout.write");
    // Gives the streams back to the first context, while kept_write still refers to the callable
    // taken when the second was the newest.
    second.reset();
    first->eval_to_string("print('to first')");
    // Must neither fail nor reach anyone: "lost" is missing from both lists below.
    first->eval_to_string("kept_write('lost\\n')");

    EXPECT_EQ(second_lines.out, QStringList{"to second"});
    EXPECT_EQ(first_lines.out, QStringList{"to first"});
}

// When the context ends, it has to release streams whose write and flush the script has deleted.
// The keeper then shows that the interpreter still works.
TEST(OutputCapture, SurvivesScriptsThatRemoveTheCallables)
{
    auto keeper = new_context();
    {
        auto context = new_context();
        context->eval_to_string("import sys; del sys.stdout.write; del sys.stdout.flush");
    }
    EXPECT_EQ(keeper->eval_to_string("sys.stdout.isatty()"), "False");
}

} // namespace

namespace {

// A context captures the streams as it finds them when it is made. The first context therefore
// puts the replacement in place before the second is created.
TEST(OutputCapture, StreamsThatCannotBeCaptured)
{
    struct Case
    {
        const char* replacement;
        int log_lines;
    };
    const Case cases[] = {
        // Text takes no attributes: logged, and the error stream is captured still.
        {"'not a stream'", 1},
        // No standard output at all: neither stream is captured, nothing is logged.
        {"None", 0},
    };
    for ( const auto& c : cases )
    {
        auto first = new_context();
        first->eval_to_string(
            QString("import sys; saved = sys.stdout; sys.stdout = %1").arg(c.replacement));

        // The logger is watched only while the second context is made, because that is when a
        // failed capture is reported.
        QStringList messages;
        auto connection = QObject::connect(
            &kelvane::app::log::Logger::instance(), &kelvane::app::log::Logger::logged,
            [&](const kelvane::app::log::LogLine& line) { messages << line.message; });
        auto second = new_context();
        QObject::disconnect(connection);
        Lines lines(second.get());

        // Must be an assertion that ends the test, as messages[0] is read next.
        ASSERT_EQ(messages.size(), c.log_lines) << c.replacement;
        if ( c.log_lines )
        {
            EXPECT_TRUE(
                messages[0].startsWith("Could not initialize stream capture: AttributeError"))
                << messages[0].toStdString();
        }
        second->eval_to_string("sys.stderr.write('to stderr\\n')");
        EXPECT_EQ(lines.err, c.log_lines ? QStringList{"to stderr"} : QStringList{})
            << c.replacement;
        // Standard input is replaced by the empty one whether or not the output could be captured.
        EXPECT_EQ(second->eval_to_string("sys.stdin.read()"), "''");
        // The second context must end while the replacement is still there; the first then gets
        // its own stream back before it ends in turn.
        second.reset();
        first->eval_to_string("sys.stdout = saved");
    }
}

} // namespace
