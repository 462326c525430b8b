// Plugin actions and formats, with their scripts run by an executor in the embedded
// interpreter against real documents.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QFile>
#include <QSignalSpy>

#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/app/scripting/script_error.hpp"
#include "editor/app/scripting/script_execution_context.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/plugin/action_service.hpp"
#include "editor/core/plugin/executor.hpp"
#include "editor/core/plugin/io_service.hpp"
#include "editor/core/plugin/plugin_registry.hpp"

#include "plugin_test_support.hpp"

namespace {

using namespace kelvane::plugin;
using namespace kelvane::plugin::test;
using kelvane::model::Document;

/// Runs scripts in one context of the Python engine, as the editor's hosts do.
class TestExecutor : public Executor
{
public:
    // Scripts see the app module under the name "kelvane" because it is added before the executor
    // is registered; from that registration on, the registry may call execute().
    TestExecutor()
        : context(kelvane::app::scripting::ScriptEngineFactory::instance()
                      .engine("python")
                      ->create_context())
    {
        // As the editor's hosts do, so that documents and formats reach scripts as their classes.
        context->app_module("kelvane");
        PluginRegistry::instance().set_executor(this);
    }
    // The registry keeps a raw pointer to an object that lives on the test's stack, so it is
    // cleared here. A trigger after this point finds no executor instead of a dead one.
    ~TestExecutor() { PluginRegistry::instance().set_executor(nullptr); }

    // Each failing path goes through report(), so a false result leaves one message in errors. A
    // run without a failure returns true and leaves errors as it was.
    bool execute(const Plugin& plugin, const PluginScript& script,
                 const QVariantList& args) override
    {
        // The context can run one engine's scripts, so a plugin that declares another engine is
        // turned away before any module is looked up.
        if ( context->engine() != plugin.data().engine )
            return report("Could not find an interpreter");
        try
        {
            // The plugin's own directory goes along with the module name, which is what lets two
            // plugins each have a module of the same name within this one context.
            if ( !context->run_from_module(plugin.data().dir, script.module, script.function,
                                           args) )
                return report("Could not run the plugin");
        }
        catch ( const kelvane::app::scripting::ScriptError& err )
        {
            // An exception raised in a script arrives here as text that starts with its type, such
            // as "ValueError"; the tests match on that prefix.
            return report(err.what());
        }
        return true;
    }

    // A name that was never set gives an invalid QVariant, not an error.
    QVariant get_global(const QString& name) override { return globals.value(name); }

    // The result is false in every case, so that execute() can record a failure and return it in
    // one statement.
    bool report(const QString& message)
    {
        errors.push_back(message);
        return false;
    }

    // Created once and shared by the runs of this executor, so the scripts of different plugins
    // meet in the same interpreter context.
    std::unique_ptr<kelvane::app::scripting::ScriptExecutionContext> context;
    // Filled by the tests before they trigger anything. A document is stored as a pointer, so
    // scripts change the test's own object.
    QVariantMap globals;
    // Grows over the life of the executor and is not cleared between runs: an empty join means
    // that no run so far has failed.
    QStringList errors;
};

// Gives null when the plugin did not load. The expectation here does not end the calling test, so
// callers assert on the result before they use it.
Plugin* load_fixture(const QString& id)
{
    // The files have to be in place before load() reads the plugins, or the lookup by id finds
    // nothing.
    install_fixture(writable_root(), id);
    PluginRegistry::instance().load();
    Plugin* plugin = PluginRegistry::instance().plugin(id);
    EXPECT_TRUE(plugin) << id.toStdString();
    return plugin;
}

// The cast is unchecked: the caller must know that the service at this index is an action and that
// the index is in range. The plugin keeps ownership.
ActionService* action(Plugin* plugin, int index)
{
    return static_cast<ActionService*>(plugin->data().services[index].get());
}

// Names come in the composition's shape order, so a comparison of the joined list checks the order
// of insertion as well as the names.
QStringList shape_names(kelvane::model::Composition* comp)
{
    QStringList names;
    for ( const auto& shape : comp->shapes )
        names.push_back(shape->name.get());
    return names;
}

TEST(PluginActions, TriggeredScriptsChangeTheDocumentUnderUndo)
{
    Plugin* shapes = load_fixture("shapes");
    Plugin* other = load_fixture("other");
    ASSERT_TRUE(shapes && other);
    shapes->enable();
    other->enable();

    Document document;
    auto* comp = document.assets()->add_comp_no_undo();
    TestExecutor executor;
    // Set before the first trigger, since the scripts find the document they work on through this
    // global.
    executor.globals["document"] = QVariant::fromValue(&document);

    // Both plugins have a module named main: each runs its own.
    action(shapes, 0)->trigger();
    action(other, 0)->trigger();
    action(shapes, 0)->trigger();
    EXPECT_EQ(executor.errors.join("\n").toStdString(), "");
    EXPECT_EQ(shape_names(comp).join("|").toStdString(), "from shapes|from other|from shapes");
    // The text shows that the script's change reached the undo stack as a named command. One undo
    // then takes back the third run alone, leaving two shapes of three.
    EXPECT_EQ(document.undo_stack().text(0), "Plugin rectangle");
    document.undo_stack().undo();
    EXPECT_EQ(shape_names(comp).join("|").toStdString(), "from shapes|from other");

    // The second action's script raises. No error was recorded before, so the list must now hold
    // exactly one.
    action(shapes, 1)->trigger();
    ASSERT_EQ(executor.errors.size(), 1);
    EXPECT_TRUE(executor.errors[0].startsWith("ValueError")) << executor.errors[0].toStdString();

    // The caller owns the new QAction, hence the unique_ptr. Its object name holds the label in
    // lower case with spaces kept, while its text keeps the label's own case.
    std::unique_ptr<QAction> menu_action(
        PluginActionRegistry::instance().make_qaction(action(shapes, 0)));
    EXPECT_EQ(menu_action->objectName(), "action_plugin_shape tools_add rectangle");
    EXPECT_EQ(menu_action->text(), "Add rectangle");
    EXPECT_EQ(menu_action->data().value<ActionService*>(), action(shapes, 0));
    menu_action->trigger();
    // Two shapes were left after the undo and the menu action adds one, so a total of three also
    // shows that the failed script left no shape behind.
    EXPECT_EQ(comp->shapes.size(), 3);
    shapes->disable();
    other->disable();
}

/// Answers the next modal dialog once it shows, after letting the test look at it.
void answer_dialog(bool accept, const std::function<void(QDialog*)>& inspect = {})
{
    // Call this before the trigger: the dialog blocks the trigger in its own event loop, and the
    // timer fires inside that loop. Both arguments are captured by value because this function has
    // returned by then. While no modal dialog is up, the callback queues itself again for a later
    // turn of the loop.
    QTimer::singleShot(0, [accept, inspect] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if ( !dialog )
            return answer_dialog(accept, inspect);
        // Runs before the dialog closes, so text typed by the test is part of what gets accepted.
        if ( inspect )
            inspect(dialog);
        if ( accept )
            dialog->accept();
        else
            dialog->reject();
    });
}

TEST(PluginActions, DeclaredSettingsAreAskedForFirst)
{
    Plugin* plugin = load_fixture("asker");
    ASSERT_TRUE(plugin);
    Document document;
    TestExecutor executor;
    executor.globals["document"] = QVariant::fromValue(&document);

    // Cancelling must leave the metadata empty, which also gives the accepted run below a clean
    // start.
    answer_dialog(false);
    action(plugin, 0)->trigger();
    EXPECT_TRUE(document.metadata().isEmpty()) << "cancelled: the script does not run";

    // Child widgets are found by object name, a fixed prefix followed by the setting's name. A
    // failed assertion in this lambda leaves the lambda alone, and the dialog is still accepted.
    answer_dialog(true, [](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Asker");
        auto* edit = dialog->findChild<QLineEdit*>("__settings_widget__label");
        ASSERT_TRUE(edit);
        edit->setText("typed");
        EXPECT_TRUE(dialog->findChild<QWidget*>("__settings_widget__count"));
        EXPECT_TRUE(dialog->findChild<QWidget*>("__settings_label__count"));
    });
    action(plugin, 0)->trigger();
    EXPECT_EQ(executor.errors.join("\n").toStdString(), "");
    EXPECT_EQ(document.metadata()["window"], QVariant(true));
    // The label is what the test typed; the count was not touched, so its 3 is the value the
    // dialog started with.
    EXPECT_EQ(document.metadata()["settings"].toMap(),
              QVariantMap({{"count", 3}, {"label", "typed"}}));
}

TEST(PluginActions, OrderedByPluginIdThenLabelThenAddress)
{
    // Builds a plugin straight from data, with no files on disk. Id and name are the same string.
    auto make = [](const QString& id) {
        PluginData data;
        data.id = id;
        data.name = id;
        return std::make_unique<Plugin>(std::move(data), false);
    };
    auto a = make("a");
    auto b = make("b");
    // These live on the stack while the registry lists them, so each one must be disabled before
    // the test ends.
    ActionService zeta, alpha, beta, twin;
    zeta.plugin = alpha.plugin = twin.plugin = a.get();
    beta.plugin = b.get();
    // Same plugin and same label for two services, so their addresses alone decide which comes
    // first.
    zeta.label = twin.label = "Zeta";
    // Labels compare by case: "Z" is 90 and "a" is 97, so "Zeta" sorts before "alpha". The empty
    // label of beta would sort first, but its plugin id "b" puts it last.
    alpha.label = "alpha";
    beta.label = "";

    auto& registry = PluginActionRegistry::instance();
    QSignalSpy added(&registry, &PluginActionRegistry::action_added);
    beta.enable();
    alpha.enable();
    zeta.enable();
    twin.enable();
    // Asserted, since the lines below index into the recorded signals.
    ASSERT_EQ(added.count(), 4);
    // The second signal argument is the service that the new one is placed in front of, or null at
    // the end. So beta gets null, alpha gets beta and zeta gets alpha. The fourth signal depends
    // on the addresses and is left out.
    EXPECT_EQ(added[0][1].value<ActionService*>(), nullptr);
    EXPECT_EQ(added[1][1].value<ActionService*>(), &beta);
    EXPECT_EQ(added[2][1].value<ActionService*>(), &alpha);
    // The order of the two addresses is not known beforehand, so the expected order is worked out
    // from them.
    ActionService* first = std::min(&zeta, &twin);
    ActionService* second = std::max(&zeta, &twin);
    EXPECT_EQ(std::vector<ActionService*>(registry.enabled().begin(), registry.enabled().end()),
              std::vector<ActionService*>({first, second, &alpha, &beta}));

    // With an empty label the text comes from the plugin, and the object name simply ends after
    // its last underscore.
    std::unique_ptr<QAction> unlabelled(registry.make_qaction(&beta));
    EXPECT_EQ(unlabelled->text(), "b");
    EXPECT_EQ(unlabelled->objectName(), "action_plugin_b_");

    // alpha is in the list twice: the signal is sent on both calls, and the second one finds the
    // service already gone from the registry.
    QSignalSpy disabled(&alpha, &ActionService::disabled);
    for ( ActionService* service : {&zeta, &twin, &alpha, &beta, &alpha} )
        service->disable();
    EXPECT_EQ(disabled.count(), 2);
    EXPECT_TRUE(registry.enabled().empty());
}

TEST(PluginFormats, SaveAndOpenThroughThePluginScripts)
{
    Plugin* plugin = load_fixture("textrect");
    ASSERT_TRUE(plugin);
    auto& io = kelvane::io::IoRegistry::instance();
    auto* service = static_cast<IoService*>(plugin->data().services[0].get());
    // Going through enable, disable and enable again checks that the format is registered afresh;
    // the counts of one below would catch a leftover entry.
    plugin->enable();
    plugin->disable();
    plugin->enable();
    ASSERT_TRUE(service->registered_format);
    auto* format = io.from_extension("txtrect", kelvane::io::ImportExport::Import);
    ASSERT_EQ(format, service->registered_format);
    EXPECT_EQ(std::count(io.importers().begin(), io.importers().end(), format), 1);
    EXPECT_EQ(std::count(io.exporters().begin(), io.exporters().end(), format), 1);
    // Opening asks for nothing, while saving has one setting, the header passed to the saves
    // below.
    EXPECT_EQ(format->open_settings()->settings().size(), 0u);
    EXPECT_EQ(format->save_settings(nullptr)->settings().size(), 1u);

    Document source;
    auto* comp = source.assets()->add_comp_no_undo();
    auto* rect = new kelvane::model::Rect(&source);
    rect->name.set("box");
    rect->position.set(QPointF(1, 2));
    rect->size.set(QSizeF(30, 40));
    // The raw pointer is owned by nobody until this insert hands the shape to the composition.
    comp->shapes.insert(std::unique_ptr<kelvane::model::ShapeElement>(rect));

    QTemporaryDir dir;
    QString filename = dir.filePath("shapes.txtrect");
    {
        // No executor: the save fails and says so.
        QFile file(filename);
        // The failure has to show in two places: the return value, and the first argument of the
        // completed signal.
        QSignalSpy completed(format, &kelvane::io::ImportExport::completed);
        EXPECT_FALSE(format->save(file, filename, comp, {{"header", "rects"}}));
        ASSERT_EQ(completed.count(), 1);
        EXPECT_FALSE(completed[0][0].toBool());
    }

    // Created after the failing save on purpose: from here to the end of the test the registry has
    // an executor.
    TestExecutor executor;
    {
        // The inner scope destroys the QFile, and so closes it, before the file is read back
        // through another one.
        QFile file(filename);
        EXPECT_TRUE(format->save(file, filename, comp, {{"header", "rects"}}));
    }
    EXPECT_EQ(executor.errors.join("\n").toStdString(), "");
    QFile written(filename);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The header is the first line; each shape follows as name, x, y, width and height, so the
    // rectangle at (1, 2) sized 30 by 40 becomes "box 1 2 30 40".
    EXPECT_EQ(written.readAll(), "rects\nbox 1 2 30 40\n");

    Document opened;
    // The opened shapes are expected in this composition, so it has to exist before the open.
    auto* target = opened.assets()->add_comp_no_undo();
    {
        QFile file(filename);
        EXPECT_TRUE(format->open(file, filename, &opened, {}));
    }
    EXPECT_EQ(executor.errors.join("\n").toStdString(), "");
    ASSERT_EQ(target->shapes.size(), 1);
    auto* read = qobject_cast<kelvane::model::Rect*>(target->shapes[0]);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name.get(), "box");
    EXPECT_EQ(read->position.get(), QPointF(1, 2));
    EXPECT_EQ(read->size.get(), QSizeF(30, 40));

    // Saved as the editor saves: a temporary file beside the target, which the script sees
    // as a device like any other.
    QString replaced = dir.filePath("replaced.txtrect");
    ASSERT_TRUE(kelvane::io::save_file(format, replaced, comp, {{"header", "again"}}));
    EXPECT_EQ(executor.errors.join("\n").toStdString(), "");
    QFile saved(replaced);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "again\nbox 1 2 30 40\n");

    // Disabling clears the service's pointer and the registry's entry for the extension together.
    plugin->disable();
    EXPECT_EQ(service->registered_format, nullptr);
    EXPECT_EQ(io.from_extension("txtrect", kelvane::io::ImportExport::Import), nullptr);
}

TEST(PluginFormats, BuiltInExtensionsAndSlugsStayWithTheBuiltInFormat)
{
    QTemporaryDir root;
    ASSERT_TRUE(PluginRegistry::instance().load_plugin(write_plugin(root.path(), "takeover", R"({
        "engine": "python", "name": "Takeover", "services": [{"type": "format", "slug": "kelvane",
        "extensions": ["deru", "tko"], "open": {"module": "m", "function": "f"}}]})"),
                                                       false));
    Plugin* plugin = PluginRegistry::instance().plugin("takeover");
    auto& io = kelvane::io::IoRegistry::instance();
    auto* built_in = io.from_slug("kelvane");
    ASSERT_TRUE(built_in);
    // Capture starts after loading and before enabling, so the list holds just the messages that
    // enabling logs, the slug first and then the extension.
    LogCapture log;
    plugin->enable();
    EXPECT_EQ(log.messages(),
              QStringList({"Format slug already used by a built-in format: kelvane",
                           "Format extension already handled by a built-in format: deru"}));
    EXPECT_EQ(io.from_slug("kelvane"), built_in);
    EXPECT_EQ(io.from_extension("deru", kelvane::io::ImportExport::Import), built_in);
    // Losing the slug and one extension does not stop the registration: the format remains for
    // "tko" and its extension list drops "deru".
    auto* format = static_cast<IoService*>(plugin->data().services[0].get())->registered_format;
    EXPECT_EQ(io.from_extension("tko", kelvane::io::ImportExport::Import), format);
    EXPECT_EQ(format->extensions(), QStringList({"tko"}));
    plugin->disable();
}

} // namespace
