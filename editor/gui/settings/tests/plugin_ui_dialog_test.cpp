/*
 * Checks the dialog that a plugin builds from a Designer form, and the loader that makes its
 * colour widgets. The fixture holds one hand-made plugin, and each test feeds a form to the dialog
 * from memory or from the test data folder. Depending on the form, the dialog adds its own title
 * and buttons or keeps those of the form, and scripts then reach the widgets by object name. Forms
 * that cannot be used still give a dialog, but an empty one.
 */
#include <QBuffer>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "compat/color_widgets/color_wheel.hpp"
#include "editor/app/scripting/script_engine_factory.hpp"
#include "editor/core/plugin/plugin.hpp"
#include "editor/gui/settings/colored_ui_loader.hpp"
#include "editor/gui/settings/plugin_ui_dialog.hpp"
#include "test_support.hpp"

using namespace kelvane;
using kelvane::gui::ColoredUiLoader;
using kelvane::gui::PluginUiDialog;

namespace {

class PluginUiDialogTest : public testing::Test
{
protected:
    PluginUiDialogTest()
    {
        // Filled in by hand, so no manifest is read. The name matters to the tests: it is the
        // fallback window title and the detail of log lines.
        plugin::PluginData data;
        data.dir = QDir(KV_TEST_DATA_DIR);
        data.id = "forms";
        data.name = "Form Plugin";
        data.icon = "theme:document-new";
        data.engine = app::scripting::ScriptEngineFactory::instance().engine("python");
        form_plugin = std::make_unique<plugin::Plugin>(std::move(data), false);
    }

    // The buffer is gone when this returns, so the dialog has to read the whole form in its
    // constructor. The data is set before opening because QBuffer ignores setData while it is
    // open.
    std::unique_ptr<PluginUiDialog> dialog_from(const QByteArray& form)
    {
        QBuffer buffer;
        buffer.setData(form);
        buffer.open(QIODevice::ReadOnly);
        return std::make_unique<PluginUiDialog>(buffer, *form_plugin, nullptr);
    }

    std::unique_ptr<PluginUiDialog> dialog_from_file(const char* name)
    {
        return dialog_from(test::read_file(QString(KV_TEST_DATA_DIR) + "/" + name));
    }

    // Dialogs are given a reference to this plugin. As a member of the fixture it outlives the
    // dialogs, which are local to the test bodies.
    std::unique_ptr<plugin::Plugin> form_plugin;
};

} // namespace

TEST_F(PluginUiDialogTest, WidgetFormGetsOkAndCancelAndThePluginsTitle)
{
    auto dialog = dialog_from_file("line_edit_form.ui");
    EXPECT_EQ(dialog->windowTitle(), "Form Plugin");
    // Icons have no equality operator; equal cache keys mean that both share the same icon data.
    EXPECT_EQ(dialog->windowIcon().cacheKey(), form_plugin->icon().cacheKey());
    EXPECT_EQ(dialog->size(), QSize(320, 120));
    auto boxes = dialog->findChildren<QDialogButtonBox*>();
    // The form brings no buttons of its own, so the one box found is the one the dialog added.
    ASSERT_EQ(boxes.size(), 1);

    // Both clicks go to one dialog that was never shown, so each signal must come exactly once and
    // from its own button.
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    boxes[0]->button(QDialogButtonBox::Ok)->click();
    boxes[0]->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_EQ(rejected.size(), 1);
}

TEST_F(PluginUiDialogTest, ValuesAreReadAndWrittenByObjectName)
{
    auto dialog = dialog_from_file("line_edit_form.ui");
    EXPECT_EQ(dialog->get_value("line_edit", "text").toString(), "initial");
    EXPECT_TRUE(dialog->set_value("line_edit", "text", "changed"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("line_edit")->text(), "changed");
    // Failure is reported by the return value: false for a property the widget does not have and
    // for a missing object, and an invalid QVariant when reading.
    EXPECT_FALSE(dialog->set_value("line_edit", "no_such_property", 1));
    EXPECT_FALSE(dialog->get_value("missing", "text").isValid());
    EXPECT_FALSE(dialog->set_value("missing", "text", "x"));

    // The colour widget is the library's own class, reached through its properties.
    auto wheel = dialog->findChild<color_widgets::ColorWheel*>("wheel");
    // The typed lookup finds nothing if the loader made some other class under this name.
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(dialog->set_value("wheel", "color", QColor(Qt::red)));
    EXPECT_EQ(wheel->color(), QColor(Qt::red));
    EXPECT_EQ(dialog->get_value("wheel", "color").value<QColor>(), QColor(Qt::red));

    // Invokable by name, as scripts call them.
    QVariant result;
    // The call succeeds only if get_value is known to the meta-object system with exactly these
    // argument types. It runs directly in this thread, so result is filled in on return.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog.get(), "get_value", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QString, "line_edit"), Q_ARG(QString, "text")));
    EXPECT_EQ(result.toString(), "changed");
}

TEST_F(PluginUiDialogTest, DialogFormKeepsItsOwnButtonsAndTitle)
{
    auto dialog = dialog_from_file("dialog_form.ui");
    // The form's own title wins over the plugin's name, and since it already has a button box, no
    // second one is added.
    EXPECT_EQ(dialog->windowTitle(), "Own Title");
    EXPECT_EQ(dialog->findChildren<QDialogButtonBox*>().size(), 1);
    EXPECT_EQ(dialog->get_value("count", "value").toInt(), 4);
    EXPECT_EQ(QString(dialog->findChild<QWidget*>("hue")->metaObject()->className()),
              "color_widgets::HueSlider");

    // The form's own box must be connected to this dialog, because the signals are watched on the
    // dialog itself.
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    auto box = dialog->findChild<QDialogButtonBox*>();
    box->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(accepted.size(), 1);
    box->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(rejected.size(), 1);
}

TEST_F(PluginUiDialogTest, DialogFormWithoutLayoutLeavesTheDialogEmpty)
{
    auto dialog = dialog_from_file("dialog_without_layout.ui");
    // With no layout at the top of the form there is nothing to take over, so even the widget
    // named "stray" cannot be found.
    EXPECT_EQ(dialog->layout(), nullptr);
    EXPECT_FALSE(dialog->get_value("stray", "text").isValid());
}

TEST_F(PluginUiDialogTest, BrokenFormIsLoggedAndGivesAnEmptyDialog)
{
    test::LogCapture log;
    // The XML stops in the middle of an attribute, so parsing fails. The plugin's name is not used
    // as the title in this case either.
    auto dialog = dialog_from("<ui version=\"4.0\"><widget class=");
    EXPECT_EQ(dialog->layout(), nullptr);
    EXPECT_TRUE(dialog->windowTitle().isEmpty());
    ASSERT_EQ(log.lines.size(), 1u);
    // Just the start is compared, as the rest is the reader's own description of the error.
    EXPECT_TRUE(log.lines[0].message.startsWith("Could not load UI: "));
    EXPECT_EQ(log.lines[0].source, "Plugins");
    EXPECT_EQ(log.lines[0].source_detail, "Form Plugin");
    EXPECT_EQ(log.lines[0].severity, app::log::Error);
}

TEST(ColoredUiLoader, CreatesTheTwelveColourWidgetsByQualifiedName)
{
    const auto& table = ColoredUiLoader::ctors();
    EXPECT_EQ(table.size(), 12u);
    ColoredUiLoader loader;
    // Each key must equal the class name that the made widget reports, because forms name these
    // classes with their namespace. The widgets have no parent, so the unique_ptr deletes them.
    for ( const auto& [name, ctor] : table )
    {
        std::unique_ptr<QWidget> widget(loader.createWidget(name, nullptr, "made"));
        ASSERT_NE(widget, nullptr) << name.toStdString();
        EXPECT_EQ(QString(widget->metaObject()->className()), name);
        EXPECT_EQ(widget->objectName(), "made");
    }
    // A class outside the table is still made in the ordinary way, whereas an unknown name gives
    // null, even with the colour namespace in front.
    std::unique_ptr<QWidget> plain(loader.createWidget("QLineEdit", nullptr, "edit"));
    EXPECT_NE(qobject_cast<QLineEdit*>(plain.get()), nullptr);
    EXPECT_EQ(loader.createWidget("color_widgets::Unknown", nullptr, "x"), nullptr);
}
