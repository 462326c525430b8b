// The window as scripts see it: Python run in the window's own script console, where the
// global `window` is the window.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "editor/app/log/logger.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/core/plugin/plugin.hpp"
#include "editor/gui/settings/plugin_ui_dialog.hpp"
#include "editor/gui/settings/script_console.hpp"
#include "editor/gui/window/kelvane_window.hpp"

using namespace kelvane;
using kelvane::gui::KelvaneWindow;

namespace {

// Runs Python snippets in the script console of a real window, then compares the lines they print,
// and often the window's own C++ getters, with what is expected. One window serves the whole
// suite, so a size, colour or selection set by one test is still there for the next; only the
// console's output is cleared in between. Code goes in through run() and comes back as printed
// lines, while tests that watch the log connect to the shared Logger and disconnect before they
// end. A script call that opens a modal dialog needs answer_dialog() called before it.
class WindowScriptModuleTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = new KelvaneWindow(false, false);
        // The modules are imported, and whatever they log is logged, before any test listens.
        window->findChild<gui::ScriptConsole*>()->run_snippet("pass\n");
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
    }

    void SetUp() override
    {
        console = window->findChild<gui::ScriptConsole*>();
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so run() can use the
        // console without checking it.
        ASSERT_NE(console, nullptr);
        console->clear_output();
    }

    /// What the code prints in the console, one entry a line.
    QStringList run(const QString& code)
    {
        // Without this, a second run() in the same test would return the first one's lines again.
        console->clear_output();
        // Ending on a statement: a lone expression would have its value printed too.
        console->run_snippet(code + "pass\n");
        QString text = console->findChild<QTextEdit*>("console_output")->toPlainText();
        // Skipping empty parts drops the piece after the last newline: "True\n" gives one entry,
        // not two. Blank lines a script prints are lost as well, so no test can check for them.
        return text.split('\n', Qt::SkipEmptyParts);
    }

    /// Answers the next modal dialog: picks `index` of its drop-down and accepts, or
    /// rejects it when index is negative.
    static void answer_dialog(int index)
    {
        // The zero timer fires once events are processed, which a modal dialog's own event loop
        // does while the script waits in it.
        QTimer::singleShot(0, [index] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // With no dialog up yet, the call queues itself again and keeps trying. A test that
            // queues an answer but opens no dialog would leave it to take whichever modal dialog
            // comes next.
            if ( !dialog )
                return answer_dialog(index);
            if ( index < 0 )
                return dialog->reject();
            dialog->findChild<QComboBox*>()->setCurrentIndex(index);
            dialog->accept();
        });
    }

    static KelvaneWindow* window;
    gui::ScriptConsole* console = nullptr;
};

KelvaneWindow* WindowScriptModuleTest::window = nullptr;

TEST_F(WindowScriptModuleTest, WindowIsTheWindowAndShowsItsDocument)
{
    EXPECT_EQ(run("import kelvane_gui\n"
                  "print(type(window).__name__, isinstance(window, kelvane_gui.KelvaneWindow))\n"
                  "print(window.document is document)\n"
                  "print(window.current_composition.width, window.current_composition.height)\n"),
              QStringList({"KelvaneWindow True", "True", "512 512"}));
    // Read from the model as well, to show that the 512 the script printed is the document's own
    // value.
    EXPECT_EQ(window->current_composition()->width.get(), 512);
}

TEST_F(WindowScriptModuleTest, PropertiesRoundTrip)
{
    EXPECT_EQ(run("window.current_item = window.current_composition\n"
                  "print(window.current_item is window.current_composition)\n"
                  "window.fill_color = kelvane.utils.Color(10, 20, 30)\n"
                  "c = window.fill_color\n"
                  "print(c.red, c.green, c.blue)\n"
                  "window.stroke_color = kelvane.utils.Color('#ff8000')\n"
                  "print(window.stroke_color.name)\n"),
              QStringList({"True", "10 20 30", "#ff8000"}));
    // The script's fill colour is the window's current colour, and its stroke colour the secondary
    // one. '#ff8000' is ff = 255, 80 = 128, 00 = 0.
    EXPECT_EQ(window->current_color(), QColor(10, 20, 30));
    EXPECT_EQ(window->secondary_color(), QColor(255, 128, 0));
    EXPECT_EQ(window->current_document_node(), window->current_composition());
}

TEST_F(WindowScriptModuleTest, SizeAndResizeAgree)
{
    // The two sizes differ, so the second line cannot pass on what the first assignment left. Both
    // must stay above the window's minimum size, since Qt would otherwise enlarge them.
    EXPECT_EQ(run("window.size = kelvane.utils.IntSize(1700, 1100)\n"
                  "print(window.size.width, window.size.height)\n"
                  "window.resize(1750, 1150)\n"
                  "print(window.size.width, window.size.height)\n"),
              QStringList({"1700 1100", "1750 1150"}));
    EXPECT_EQ(window->size(), QSize(1750, 1150));
}

TEST_F(WindowScriptModuleTest, SelectAndCleanedSelection)
{
    // `is` checks that the selection hands back the same Python object for the layer, not just an
    // equal one. The empty list at the end also clears the selection for later tests.
    EXPECT_EQ(run("layer = window.current_composition.shapes[0]\n"
                  "window.select([layer])\n"
                  "chosen = window.cleaned_selection\n"
                  "print(len(chosen), chosen[0] is layer, type(chosen[0]).__name__)\n"
                  "window.select([])\n"
                  "print(window.cleaned_selection)\n"),
              QStringList({"1 True Layer", "[]"}));
    EXPECT_TRUE(window->cleaned_selection().empty());
}

TEST_F(WindowScriptModuleTest, StatusAndWarningReachTheWindow)
{
    std::vector<app::log::LogLine> lines;
    // The lambda writes to a local vector and the connection has no context object to end it, so
    // it must be cut before the vector goes.
    auto connection =
        QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                         [&lines](const app::log::LogLine& line) { lines.push_back(line); });
    EXPECT_EQ(run("print(window.status('from the script'))\n"
                  "window.warning('careful')\n"
                  "window.warning('more careful', 'Plugin')\n"),
              QStringList({"None"}));
    // Done ahead of the ASSERT below, which can leave the test early.
    QObject::disconnect(connection);

    EXPECT_EQ(window->statusBar()->currentMessage(), "from the script");
    // Every source is recorded here, so any other message logged during the run would break this
    // count. It must hold before the entries are indexed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].source, "Warning");
    // With no second argument the source is "Warning"; the next call's 'Plugin' replaces it.
    EXPECT_EQ(lines[0].message, "careful");
    EXPECT_EQ(lines[0].severity, app::log::Warning);
    EXPECT_EQ(lines[1].source, "Plugin");
    EXPECT_EQ(lines[1].message, "more careful");
}

TEST_F(WindowScriptModuleTest, ChooseOptionGivesTheValueOfTheChosenKey)
{
    // Queued first because choose_option returns only when its dialog closes. Index 1 is key 'b',
    // so 'two' is printed; index 0 below is 'a', giving 1; a rejected dialog gives None.
    answer_dialog(1);
    EXPECT_EQ(run("print(window.choose_option('Pick one', {'a': 1, 'b': 'two'}, 'Title'))\n"),
              QStringList({"two"}));
    answer_dialog(0);
    EXPECT_EQ(run("print(window.choose_option('Pick one', {'a': 1, 'b': 'two'}))\n"),
              QStringList({"1"}));
    answer_dialog(-1);
    EXPECT_EQ(run("print(window.choose_option('Pick one', {'a': 1}))\n"), QStringList({"None"}));
}

TEST_F(WindowScriptModuleTest, CreateDialogOutsideAPluginIsNone)
{
    std::vector<app::log::LogLine> lines;
    auto connection = QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                                       [&lines](const app::log::LogLine& line) {
                                           if ( line.source == "Plugins" )
                                               lines.push_back(line);
                                       });
    EXPECT_EQ(run("print(window.create_dialog('form.ui'))\n"), QStringList({"None"}));
    QObject::disconnect(connection);
    // Outside a plugin the call gives None without logging under "Plugins", unlike a missing file
    // inside one.
    EXPECT_TRUE(lines.empty());
}

TEST_F(WindowScriptModuleTest, TheWindowCannotBeMadeFromAScript)
{
    QStringList output = run("import kelvane_gui\n"
                             "try:\n"
                             "    kelvane_gui.KelvaneWindow()\n"
                             "except TypeError:\n"
                             "    print('TypeError')\n");
    EXPECT_EQ(output, QStringList({"TypeError"}));
}

TEST_F(WindowScriptModuleTest, APluginBuildsADialogFromItsFolderAndOwnsIt)
{
    QTemporaryDir plugin_dir;
    // A failed ASSERT leaves only this lambda, not the test. The file is flushed and closed as the
    // lambda returns.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(plugin_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("form.ui", R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <layout class="QVBoxLayout" name="layout">
   <item><widget class="QLineEdit" name="line_edit"><property name="text"><string>initial</string></property></widget></item>
  </layout>
 </widget>
</ui>
)");
    // The dialog is held only by a local variable, so it is released when show() returns.
    write("tool.py", "def show(window, name):\n"
                     "    dialog = window.create_dialog(name)\n"
                     "    if dialog is None:\n"
                     "        print('no dialog')\n"
                     "        return\n"
                     "    print(type(dialog).__name__, dialog.get_value('line_edit', 'text'))\n"
                     "    print(dialog.set_value('line_edit', 'text', 'from the plugin'))\n"
                     "    print(dialog.get_value('line_edit', 'text'))\n");
    plugin::PluginData data;
    // The folder against which the script's 'form.ui' and 'absent.ui' are looked up.
    data.dir = QDir(plugin_dir.path());
    data.id = "tool";
    data.name = "Tool Plugin";
    data.engine = app::scripting::ScriptEngineFactory::instance().engine("python");
    plugin::Plugin tool(std::move(data), false);

    std::vector<app::log::LogLine> lines;
    auto connection = QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                                       [&lines](const app::log::LogLine& line) {
                                           if ( line.source == "Plugins" )
                                               lines.push_back(line);
                                       });
    // Held as a plain QObject*, yet the script can still call the window's create_dialog on it.
    QVariant window_arg = QVariant::fromValue<QObject*>(window);
    EXPECT_TRUE(console->execute(tool, {"tool", "show", {}}, {window_arg, "form.ui"}));
    // Still true for the absent file: the script gets None, prints 'no dialog' and returns
    // normally.
    EXPECT_TRUE(console->execute(tool, {"tool", "show", {}}, {window_arg, "absent.ui"}));
    QObject::disconnect(connection);

    // Read directly rather than through run(), which would clear the output; the text holds both
    // calls, three lines from the first and one from the second.
    QString text = console->findChild<QTextEdit*>("console_output")->toPlainText();
    EXPECT_TRUE(text.contains("PluginUiDialog initial\nTrue\nfrom the plugin\nno dialog"))
        << text.toStdString();
    // One line for two calls: form.ui loaded without a message.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "UI file not found: absent.ui");
    // The script dropped its dialog, which went with it.
    EXPECT_TRUE(window->findChildren<gui::PluginUiDialog*>().empty());
}

} // namespace
