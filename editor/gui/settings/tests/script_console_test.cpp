/*
 * Exercises the script console: typed lines, snippets, globals, history, plugin functions and the
 * dialogs they open. Each fixture builds a new console and keeps pointers to its input and output
 * widgets, through which most results are read back. An embedded Python module lets scripts ask
 * the current console for a dialog, using two file-level pointers that the fixture sets again for
 * every test. The history lives in the application-wide settings, so it is cleared before the
 * console is made and reads it.
 */
#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/app/scripting/python/casters.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/plugin/plugin.hpp"
#include "editor/gui/settings/history_line_edit.hpp"
#include "editor/gui/settings/plugin_ui_dialog.hpp"
#include "editor/gui/settings/script_console.hpp"
#include "test_support.hpp"

using kelvane::gui::PluginUiDialog;
using kelvane::gui::ScriptConsole;
using namespace kelvane;

namespace {

/// The console the test module's functions reach, standing in for the main window's
/// forwarding of dialog requests.
ScriptConsole* current_console = nullptr;
// What the last open_dialog call returned, null if no dialog was made. The dialog belongs to its
// parent, the console, so the pointer is good only while that console lives.
PluginUiDialog* last_dialog = nullptr;

} // namespace

// Registered during static initialisation, since an embedded module must be known before the
// Python interpreter starts.
PYBIND11_EMBEDDED_MODULE(console_test_host, m)
{
    // The reference policy leaves ownership with the dialog's Qt parent; if Python took it over,
    // the dialog would be deleted twice. A null pointer reaches the script as None.
    m.def(
        "open_dialog",
        [](const QString& name) {
            last_dialog = current_console->create_dialog(name);
            return last_dialog;
        },
        pybind11::return_value_policy::reference);
}

namespace {

class ScriptConsoleTest : public testing::Test
{
protected:
    ScriptConsoleTest()
    {
        // Has to come before the console is constructed, because that is when the history is read.
        app::settings::Settings::instance().set_value("scripting", "history", QStringList());
        console = std::make_unique<ScriptConsole>();
        output = console->findChild<QTextEdit*>("console_output");
        input = console->findChild<HistoryLineEdit*>("console_input");
        window.setObjectName("stand-in");
        current_console = console.get();
        last_dialog = nullptr;
    }

    // Empty lines are dropped, so the tests compare visible lines and need not care about trailing
    // newlines.
    QStringList output_lines() const
    {
        return output->toPlainText().split('\n', Qt::SkipEmptyParts);
    }

    // Replaces the whole input, then presses Return as a user would, which runs the line.
    void type(const QString& line)
    {
        input->setText(line);
        QTest::keyClick(input, Qt::Key_Return);
    }

    // Writes the source as tool.py in the test's plugin folder, hence the module name "tool" in
    // the execute calls. A second call in the same test overwrites that file.
    std::unique_ptr<plugin::Plugin> make_plugin(const QString& module_source,
                                                bool with_engine = true)
    {
        test::write_file(plugin_dir.filePath("tool.py"), module_source.toUtf8());
        plugin::PluginData data;
        data.dir = QDir(plugin_dir.path());
        data.id = "tool";
        data.name = "Tool Plugin";
        if ( with_engine )
            data.engine = app::scripting::ScriptEngineFactory::instance().engine("python");
        return std::make_unique<plugin::Plugin>(std::move(data), false);
    }

    std::unique_ptr<ScriptConsole> console;
    // This and the input belong to the console and are valid only as long as it is.
    QTextEdit* output;
    HistoryLineEdit* input;
    QObject window;
    QTemporaryDir plugin_dir;
};

} // namespace

TEST_F(ScriptConsoleTest, TypedLinesAreEchoedAndEvaluated)
{
    ASSERT_EQ(console->findChild<QComboBox*>("console_language")->currentText(), "Python");

    // An empty line is neither echoed nor run, yet it does enter the history, as the last check of
    // this test shows.
    type("");
    EXPECT_TRUE(output->toPlainText().isEmpty());

    type("x = 6");
    // The line break is echoed as a space, so this reads "> x * 7" and gives 6 * 7 = 42, while the
    // history keeps the break.
    type("x *\n7");
    type("print('hi')");
    type("1/0");
    EXPECT_TRUE(input->text().isEmpty());

    QStringList lines = output_lines();
    // Five lines are known exactly and the sixth is the echo of "1/0". The error text after it may
    // have any length, so it is searched and not counted.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 5), QStringList({"> x = 6", "> x * 7", "42", "> print('hi')", "hi"}));
    EXPECT_TRUE(lines.contains("> 1/0"));
    EXPECT_TRUE(output->toPlainText().contains("ZeroDivisionError"));

    // The console stays usable after an error.
    type("x");
    EXPECT_EQ(output_lines().back(), "6");
    EXPECT_EQ(input->history(), QStringList({"", "x = 6", "x *\n7", "print('hi')", "1/0", "x"}));
}

TEST_F(ScriptConsoleTest, GlobalsReachNewContextsOnly)
{
    // The console already exists, yet the first line typed below sees these values: the context
    // takes its globals when that line is first run. Setting a name twice keeps the later value.
    console->set_global("window", QVariant::fromValue<QObject*>(&window));
    console->set_global("document", QVariant());
    console->set_global("document", QVariant(5));
    EXPECT_EQ(console->get_global("document"), QVariant(5));
    EXPECT_FALSE(console->get_global("Document").isValid());

    type("window is None");
    EXPECT_EQ(output_lines().back(), "False");
    type("document");
    EXPECT_EQ(output_lines().back(), "5");

    // The running context keeps the 5 it was created with, although the console now holds 7.
    console->set_global("document", QVariant(7));
    type("document");
    EXPECT_EQ(output_lines().back(), "5");

    // Reloading discards the context, so the next line starts a new one and picks up the 7.
    QTest::mouseClick(console->findChild<QToolButton*>("btn_reload"), Qt::LeftButton);
    type("document");
    EXPECT_EQ(output_lines().back(), "7");
}

TEST_F(ScriptConsoleTest, SnippetsRunWithoutEchoAndOutputClearsUnlessPersisted)
{
    // The whole text runs as one script, and no line starting with "> " appears.
    console->run_snippet("for i in range(2):\n    print(i)\n");
    EXPECT_EQ(output_lines(), QStringList({"0", "1"}));

    // While this is checked, clear_output leaves the text alone; unchecking it makes the same call
    // effective again.
    console->findChild<QToolButton*>("check_persist")->setChecked(true);
    console->clear_output();
    EXPECT_FALSE(output->toPlainText().isEmpty());
    console->findChild<QToolButton*>("check_persist")->setChecked(false);
    console->clear_output();
    EXPECT_TRUE(output->toPlainText().isEmpty());

    console->run_snippet("print('x')");
    QTest::mouseClick(console->findChild<QToolButton*>("btn_clear_console"), Qt::LeftButton);
    EXPECT_TRUE(output->toPlainText().isEmpty());
}

TEST_F(ScriptConsoleTest, HistoryIsReadAtStartAndSavedTrimmed)
{
    auto& settings = app::settings::Settings::instance();
    // Limit, lines stored.
    const std::vector<std::pair<int, QStringList>> cases = {
        {3, {"c", "d", "e"}},
        {100, {"a", "b", "c", "d", "e"}},
        {-2, {}},
    };
    // A limit of 3 keeps the newest three lines, 100 is more than there are and keeps them all,
    // and the negative limit stores none.
    for ( const auto& [limit, stored] : cases )
    {
        settings.set_value("scripting", "history", QStringList({"a", "b", "c", "d", "e"}));
        settings.set_value("scripting", "max_history", limit);
        ScriptConsole fresh;
        // All five are read even when the limit is 3: trimming happens on saving, not on loading.
        EXPECT_EQ(fresh.findChild<HistoryLineEdit*>("console_input")->history().size(), 5);
        fresh.save_settings();
        EXPECT_EQ(settings.get_value("scripting", "history").toStringList(), stored) << limit;
    }
    // The settings object is shared with the other tests, so a usable limit is put back.
    settings.set_value("scripting", "max_history", 100);
}

TEST_F(ScriptConsoleTest, PluginScriptsRunThroughTheExecutor)
{
    QSignalSpy errors(console.get(), &ScriptConsole::error);
    auto plugin = make_plugin("def twice(value):\n    print(value * 2)\n"
                              "def fail():\n    raise ValueError('broken')\n");

    // Names the module and function, then passes the argument list: 21 doubled is printed as 42 in
    // the console's output.
    EXPECT_TRUE(console->execute(*plugin, {"tool", "twice", {}}, {21}));
    EXPECT_EQ(output_lines().back(), "42");
    EXPECT_EQ(errors.size(), 0);

    // Function, message of the error signal.
    const std::vector<std::pair<QString, QString>> failures = {
        {"missing", "Could not run the plugin"},
        {"fail", "Plugin raised an exception"},
    };
    // A function that does not exist and one that raises both make execute return false, but with
    // different messages. The signal carries the plugin's name first and then the message.
    for ( const auto& [function, message] : failures )
    {
        errors.clear();
        EXPECT_FALSE(console->execute(*plugin, {"tool", function, {}}, {}));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0][0].toString(), "Tool Plugin");
        EXPECT_EQ(errors[0][1].toString(), message);
    }
    // The signal's message is general; the text of the exception itself goes to the output.
    EXPECT_TRUE(output->toPlainText().contains("broken"));

    errors.clear();
    // The module is empty as well, so "twice" does not exist either. Getting the interpreter
    // message shows that the engine is checked first.
    auto without_engine = make_plugin("", false);
    EXPECT_FALSE(console->execute(*without_engine, {"tool", "twice", {}}, {1}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][1].toString(), "Could not find an interpreter");
}

TEST_F(ScriptConsoleTest, DialogsAreBuiltOnlyWhileAPluginRuns)
{
    test::LogCapture log;
    // With no plugin running there is no folder to look in, so the result is null, and nothing is
    // logged.
    EXPECT_EQ(console->create_dialog("form.ui"), nullptr);
    EXPECT_TRUE(log.lines.empty());

    // Form names are resolved against the running plugin's folder, so the form has to be copied
    // there.
    test::write_file(plugin_dir.filePath("form.ui"),
                     test::read_file(KV_TEST_DATA_DIR "/line_edit_form.ui"));
    console->set_global("window", QVariant::fromValue<QObject*>(&window));
    auto plugin =
        make_plugin("import console_test_host\n"
                    "def show(name):\n"
                    "    dialog = console_test_host.open_dialog(name)\n"
                    "    if dialog is not None:\n"
                    "        print(dialog.get_value('line_edit', 'text'))\n"
                    "        print(dialog.set_value('line_edit', 'text', 'from the script'))\n"
                    "        print(dialog.set_value('line_edit', 'no_such_property', 1))\n");

    EXPECT_TRUE(console->execute(*plugin, {"tool", "show", {}}, {"form.ui"}));
    ASSERT_NE(last_dialog, nullptr);
    // Having the console as parent keeps the dialog alive after the script ends, which the read of
    // its text below relies on.
    EXPECT_EQ(last_dialog->parent(), console.get());
    // The script prints the form's text, then the result of a write that works and of one to an
    // unknown property.
    EXPECT_EQ(output_lines().mid(output_lines().size() - 3),
              QStringList({"initial", "True", "False"}));
    EXPECT_EQ(last_dialog->get_value("line_edit", "text").toString(), "from the script");

    // A missing form does not fail the script: it gets None, skips its prints and ends normally.
    // The problem shows up in the log under the plugin's name.
    EXPECT_TRUE(console->execute(*plugin, {"tool", "show", {}}, {"absent.ui"}));
    EXPECT_EQ(last_dialog, nullptr);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().message, "UI file not found: absent.ui");
    EXPECT_EQ(log.lines.back().source, "Plugins");
    EXPECT_EQ(log.lines.back().source_detail, "Tool Plugin");
}

TEST_F(ScriptConsoleTest, ErrorsAndStandardErrorShowInRed)
{
    console->run_snippet("import sys\nprint('fine')\nsys.stderr.write('bad line\\n')\n");
    type("undefined_name");

    // Gives the text colour of the first block that begins with the given text. If none does, the
    // colour is invalid and equals none of the expected ones, so missing output fails the test
    // too.
    auto colour_of = [this](const QString& start) -> QColor {
        for ( QTextBlock block = output->document()->begin(); block.isValid();
              block = block.next() )
            if ( block.text().startsWith(start) )
                return block.begin().fragment().charFormat().foreground().color();
        return {};
    };
    EXPECT_EQ(colour_of("bad line"), QColor(Qt::red));
    EXPECT_EQ(colour_of("NameError"), QColor(Qt::red));
    EXPECT_EQ(colour_of("fine"), console->palette().color(QPalette::Text));
    // The echo keeps the normal colour even though the line itself fails; red is for the error
    // that follows.
    EXPECT_EQ(colour_of("> undefined_name"), console->palette().color(QPalette::Text));
}

TEST_F(ScriptConsoleTest, LanguageChangeReappliesTheButtonTexts)
{
    auto reload = console->findChild<QToolButton*>("btn_reload");
    // Wrong texts are put in first, so the right ones can come only from handling the event.
    reload->setText("stale");
    reload->setToolTip("stale");
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the texts can be checked right after.
    QApplication::sendEvent(console.get(), &change);
    EXPECT_EQ(reload->text(), "Reload");
    EXPECT_EQ(reload->toolTip(), "Reload Script Modules");
}
